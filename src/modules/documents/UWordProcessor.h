#pragma once
#include <QMainWindow>

class QTextEdit;

// The companion word processor: opens, edits, saves and prints letters, certificates
// and their templates. Fields (see print/ModelliTesto) are shown highlighted and keep
// their tag through every edit of their text; "Inserisci campo" adds one at the caret.
class TfrmWordProcessor : public QMainWindow
{
    Q_OBJECT
public:
    // Room left above the window for the title bar the window manager adds.
    static constexpr int MargineTitolo = 40;
    explicit TfrmWordProcessor(QWidget *parent = nullptr);

    // Opens a document; a file that does not exist yet is a new document saved there.
    bool Apri(const QString &file);
    bool Salva();
    bool SalvaCome(const QString &file);
    bool EsportaPDF(const QString &file);
    // Inserts a field with the tag (e.g. "«nome paziente»") at the caret.
    void InserisciCampo(const QString &tag);

    QString File() const { return m_file; }
    QTextEdit *Testo() const { return m_testo; }
    bool Modificato() const;

protected:
    void closeEvent(QCloseEvent *e) override;

private:
    void creaAzioni();
    void aggiornaTitolo();
    void evidenziaCampi();
    // Unsaved changes: saved, dropped or kept (false: stay).
    bool puoLasciare();
    void apriFile();
    void salvaConNome();
    void stampa();
    void esportaPDF();
    void scegliCampo();

    QTextEdit *m_testo;
    QString m_file;
};
