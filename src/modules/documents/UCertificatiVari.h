#pragma once
#include <QDialog>
#include <QTimer>

class QAction;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

// "Certificati e Documenti Vari": the template tree of the archive (categories are
// folders, templates are files), compiling a template for the current patient and
// the commands on templates and categories.
class TfrmCertificatiVari : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmCertificatiVari(QWidget *parent = nullptr);
    // Opens the window modally when a patient is current.
    static void Mostra(QWidget *parent = nullptr);
    // Reads the tree again from the templates' folder.
    void Aggiorna();
    // The path of the selected node, empty with none.
    QString Selezionato() const;
    // Selects the node of percorso (as the user's click does); false when not in the tree.
    bool Seleziona(const QString &percorso);

private:
    QAction *azione(const char *nome, const QString &testo, void (TfrmCertificatiVari::*esegui)());
    void aggiornaStato();
    bool fileSelezionato() const;
    bool categoriaSelezionata() const;
    QString cartellaSelezionata() const;
    void avviaEditor(const QString &file);
    void controllaEditor();
    void rinominato(QTreeWidgetItem *nodo);

    void compila();
    void apriModello();
    void nuovoModello();
    void eliminaModello();
    void rinomina();
    void nuovaCategoria();
    void eliminaCategoria();

    QTreeWidget *m_albero;
    QPushButton *m_compila;
    QPushButton *m_apri;
    QAction *m_acCompila, *m_acApri, *m_acNuovo, *m_acElimina, *m_acRinomina;
    QAction *m_acNuovaCategoria, *m_acRinominaCategoria, *m_acEliminaCategoria;
    QTimer m_controllo;       // follows the word processor opened from here
    qint64 m_editor = 0;
    bool m_riempimento = false;
};
