#pragma once
#include "print/UModuli.h"

#include <QDialog>
#include <QList>
#include <QPointer>
#include <functional>

class QCheckBox;
class QDoubleSpinBox;
class QFontComboBox;
class QListWidget;
class QSpinBox;
class QToolButton;

// One field on the editor's preview: white, framed red when selected and blue
// otherwise, with the box separators. The left button selects it and drags it;
// releasing it reports the end of the move.
class TPanelCampo : public QWidget
{
    Q_OBJECT
public:
    TPanelCampo(int indice, QWidget *parent);
    int Indice() const { return m_indice; }
    void Mostra(const TCampo &campo, double scala);
    void ImpostaSelezionato(bool selezionato);

signals:
    void Premuto(int indice);
    void Spostato(int indice, QPoint posizione);

protected:
    void paintEvent(QPaintEvent *) override;
    void mousePressEvent(QMouseEvent *e) override;
    void mouseMoveEvent(QMouseEvent *e) override;
    void mouseReleaseEvent(QMouseEvent *e) override;

private:
    int m_indice;
    TCampo m_campo;
    double m_scala = 1;
    bool m_selezionato = false;
    QPoint m_presa;          // where the button went down, in the panel
    bool m_trascina = false;
};

// "Editor di Moduli": adapts one layout to the printer. The changes go straight into
// the layout; "Annulla" or closing otherwise puts back the copy taken on opening.
class TfrmEditorDiModuli : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmEditorDiModuli(TModulo &modulo, QWidget *parent = nullptr);

    // Pixels of preview per centimetre: 500 over the larger side of the module.
    double Scala() const;
    static bool Esegui(TModulo &modulo, QWidget *parent = nullptr);

    // Asks for a layout file (apri: to open, else to save): title, starting file or folder;
    // empty when cancelled. Tests install their own; nullptr restores the file dialogs.
    using SceltaFile = std::function<QString(bool apri, const QString &titolo, const QString &partenza)>;
    static void ImpostaSceltaFile(SceltaFile scelta);

public slots:
    void reject() override;

private:
    void costruisci();
    void creaPannelli();
    void aggiornaAnteprima();
    void seleziona(int indice);
    void mostraCampo();
    void campoCambiato();
    void moduloCambiato();
    void fineSpostamento(int indice, QPoint posizione);
    void carica();
    void salva();
    void prova();

    TModulo &m_modulo;
    TModulo m_copia;
    int m_selezionato = -1;
    bool m_inAggiornamento = false;
    QString m_ultimoFile;

    QListWidget *m_campi = nullptr;
    QWidget *m_anteprima = nullptr;
    QList<TPanelCampo *> m_pannelli;
    QDoubleSpinBox *m_sx = nullptr, *m_sup = nullptr, *m_larghezza = nullptr, *m_altezza = nullptr;
    QSpinBox *m_quadretti = nullptr, *m_dimensione = nullptr;
    QFontComboBox *m_font = nullptr;
    QToolButton *m_grassetto = nullptr, *m_corsivo = nullptr, *m_sottolineato = nullptr;
    QDoubleSpinBox *m_msx = nullptr, *m_msup = nullptr, *m_mlarghezza = nullptr, *m_maltezza = nullptr;
};
