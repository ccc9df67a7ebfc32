#pragma once
#include <QDialog>
#include <memory>

namespace Ui { class TfrmArchivioMancante; }

// At start, when the archive folder of the settings holds no archive (an unmounted
// share, a moved disk, a path read wrong): says which folder is missing and lets the
// user try again, choose the folder where the archive now is, or explicitly create a
// new empty archive. Nothing is changed without the user choosing it.
class TfrmArchivioMancante : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmArchivioMancante(QWidget *parent = nullptr);
    ~TfrmArchivioMancante() override;

    // The clinical database is in the archive folder.
    static bool ArchivioPresente();
    // True at once when the archive is there, otherwise when the user made it so: first
    // by RipristinaCopiaSeOfferta, then through this window.
    static bool Risolvi(QWidget *parent = nullptr);
    // The folder is there without "CartellaClinica.db" but with a sound safety copy: asks
    // whether the newest sound copy should take its place, and puts it there. True when
    // the clinical file is there now.
    static bool RipristinaCopiaSeOfferta();

private:
    void aggiornaTesto();
    void riprova();
    void scegliCartella();
    void nuovoArchivio();
    void usa(const QString &cartella);

    std::unique_ptr<Ui::TfrmArchivioMancante> ui;
};
