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
    // True at once when the archive is there, otherwise when the user made it so.
    static bool Risolvi(QWidget *parent = nullptr);

private:
    void aggiornaTesto();
    void riprova();
    void scegliCartella();
    void nuovoArchivio();
    void usa(const QString &cartella);

    std::unique_ptr<Ui::TfrmArchivioMancante> ui;
};
