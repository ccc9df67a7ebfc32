/*
 * Handles the start where the configured archive folder holds no clinical database. Risolvi first
 * checks for the file, then offers the newest sound safety copy found beside it, and only then
 * opens the dialog. The dialog's buttons retry, open the preferences to pick another folder, or
 * create a new empty archive in the default folder. Every successful path ends in accept(), and
 * Risolvi checks the file once more afterwards. The settings are written only in usa(), after the
 * user has confirmed.
 */
#include "app/UArchivioMancante.h"

#include "data/UDatiStile.h"
#include "ui_UArchivioMancante.h"

#include "core/Orologio.h"
#include "core/UConfig.h"
#include "core/UGlobal.h"
#include "data/ArchivioVuoto.h"
#include "data/ControlloArchivio.h"
#include "modules/users/UImpostazioni.h"
#include "ui/MessaggioDialogo.h"

#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QStyle>

namespace {
QString nativa(const QString &cartella) { return QDir::toNativeSeparators(cartella); }
// cleanPath makes "a/b/" and "a/./b" equal to "a/b"; the comparison is still case-sensitive and
// does not resolve links.
bool stessaCartella(const QString &a, const QString &b) { return QDir::cleanPath(a) == QDir::cleanPath(b); }
}

TfrmArchivioMancante::TfrmArchivioMancante(QWidget *parent) : QDialog(parent), ui(new Ui::TfrmArchivioMancante)
{
    ui->setupUi(this);
    setObjectName(QStringLiteral("frmArchivioMancante"));
    ui->lbIcona->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxWarning).pixmap(48, 48));
    aggiornaTesto();
    connect(ui->btRiprova, &QPushButton::clicked, this, &TfrmArchivioMancante::riprova);
    connect(ui->btScegliCartella, &QPushButton::clicked, this, &TfrmArchivioMancante::scegliCartella);
    connect(ui->btNuovoArchivio, &QPushButton::clicked, this, &TfrmArchivioMancante::nuovoArchivio);
    connect(ui->btEsci, &QPushButton::clicked, this, &QDialog::reject);
}

TfrmArchivioMancante::~TfrmArchivioMancante() = default;

bool TfrmArchivioMancante::ArchivioPresente()
{
    // An archive on a server has no file here: opening it tells whether it is there.
    if (ArchivioSulServer())
        return true;
    // A folder that exists without this exact file still counts as missing.
    return QFileInfo::exists(CartellaArchivi() + QStringLiteral("/CartellaClinica.db"));
}

bool TfrmArchivioMancante::Risolvi(QWidget *parent)
{
    if (ArchivioPresente() || RipristinaCopiaSeOfferta())
        return true;
    TfrmArchivioMancante f(parent);
    // Both must hold: Esci rejects, and an accepted dialog still gives false if the file is not
    // there when it closes.
    return f.exec() == QDialog::Accepted && ArchivioPresente();
}

bool TfrmArchivioMancante::RipristinaCopiaSeOfferta()
{
    // The folder is there and only the clinical file is gone: its safety copies beside it
    // are the likely way back, not another folder or an empty archive.
    const QString cartella = CartellaArchivi();
    // A folder out of reach has no copies to offer; the dialog then explains that the folder is
    // unreachable.
    if (ArchivioSulServer() || !QFileInfo(cartella).isDir())
        return false;
    const ControlloArchivio::Copia copia = ControlloArchivio::UltimaCopiaBuona(cartella);
    // An empty file name means UltimaCopiaBuona found no sound copy in the folder.
    if (copia.file.isEmpty())
        return false;
    const QString data = ControlloArchivio::DataCopia(copia.data);
    if (MessaggioDialogo(QStringLiteral("Nella cartella dell'archivio \"%1\" non c'è l'archivio clinico \"CartellaClinica.db\", "
                                        "ma c'è la sua copia di sicurezza integra del %2 (\"%3\").\n\n"
                                        "Ripristinare la copia di sicurezza? I dati inseriti dopo la copia non sono nella copia.\n"
                                        "Con \"No\" si possono riprovare, scegliere un'altra cartella o creare un nuovo archivio.")
                             .arg(nativa(cartella), data, QFileInfo(copia.file).fileName()),
                         mtConferma, mbYesNo)
        != mrYes)
        return false;
    QString errore;
    // The restore runs in this thread, so the busy cursor stays until it returns; the cursor is
    // restored before any message box appears.
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    const bool ripristinata = ControlloArchivio::RipristinaCopia(cartella, copia.file, Orologio::Adesso(), nullptr, &errore);
    QGuiApplication::restoreOverrideCursor();
    if (!ripristinata) {
        MessaggioDialogo(QStringLiteral("Impossibile ripristinare la copia di sicurezza \"%1\": %2")
                             .arg(nativa(copia.file), errore),
                         mtErrore, mbOK);
        return false;
    }
    MessaggioDialogo(QStringLiteral("È stata ripristinata la copia di sicurezza del %1.").arg(data), mtInformazione, mbOK);
    // Checked again rather than trusting the restore's result, so a restore that left no clinical
    // file still falls through to the dialog.
    return ArchivioPresente();
}

void TfrmArchivioMancante::aggiornaTesto()
{
    const QString cartella = CartellaArchivi();
    // The wording depends on whether the folder itself is reachable, telling a disconnected disk
    // or share apart from deleted files.
    const QString motivo =
        QFileInfo(cartella).isDir()
            ? QStringLiteral("Nella cartella dell'archivio non c'è l'archivio clinico \"CartellaClinica.db\":\n\n%1\n\n"
                             "I file potrebbero essere stati spostati o cancellati.")
            : QStringLiteral("La cartella dell'archivio non è raggiungibile:\n\n%1\n\n"
                             "Potrebbe trovarsi su un disco esterno o in una cartella di rete non collegati, "
                             "oppure essere stata spostata o rinominata.");
    ui->lbMessaggio->setText(
        motivo.arg(nativa(cartella))
        + QStringLiteral(" Le impostazioni non sono state modificate.\n\n"
                         "• Riprova: cerca di nuovo l'archivio in questa cartella, dopo aver collegato il disco o la rete.\n"
                         "• Scegli cartella...: indica la cartella in cui si trova ora l'archivio.\n"
                         "• Nuovo archivio...: crea un archivio vuoto, senza pazienti.\n"
                         "• Esci: chiude il programma senza cambiare nulla."));
}

void TfrmArchivioMancante::riprova()
{
    if (ArchivioPresente()) {
        accept();
        return;
    }
    // The text is rebuilt because the folder may have become reachable without the file, which
    // changes the reason shown.
    aggiornaTesto();
    MessaggioDialogo(QStringLiteral("L'archivio non è ancora raggiungibile nella cartella \"%1\".")
                         .arg(nativa(CartellaArchivi())),
                     mtAttenzione, mbOK);
}

void TfrmArchivioMancante::scegliCartella()
{
    // The preferences check the chosen folder and store it.
    if (TfrmImpostazioni::Mostra(this) && ArchivioPresente()) {
        accept();
        return;
    }
    aggiornaTesto();
}

void TfrmArchivioMancante::nuovoArchivio()
{
    const QString mancante = CartellaArchivi();
    const QString nuova = CartellaArchiviPredefinita();
    // An archive already in the default folder is never overwritten: the user can only adopt it or
    // go back to the dialog.
    if (QFileInfo::exists(nuova + QStringLiteral("/CartellaClinica.db"))) {
        if (MessaggioDialogo(QStringLiteral("Nella cartella \"%1\" c'è già un archivio.\nVuoi usare quello?").arg(nativa(nuova)),
                             mtConferma, mbYesNo)
            == mrYes)
            usa(nuova);
        return;
    }
    QString testo = QStringLiteral("Verrà creato un nuovo archivio vuoto, senza pazienti, nella cartella:\n\n%1\n\n").arg(nativa(nuova));
    // The note about the old archive is left out when the missing folder is the default one
    // itself.
    if (!stessaCartella(mancante, nuova))
        testo += QStringLiteral("L'archivio della cartella \"%1\" non viene toccato: per tornare a usarlo basterà "
                                "sceglierne la cartella nelle Preferenze.\n\n")
                     .arg(nativa(mancante));
    if (MessaggioDialogo(testo + QStringLiteral("Creare il nuovo archivio?"), mtConferma, mbYesNo) != mrYes)
        return;
    QString messaggio;
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    const int esito = CreaNuovoArchivio(nuova, &messaggio);
    QGuiApplication::restoreOverrideCursor();
    // A nonzero result leaves the settings untouched and the dialog open, showing the message
    // CreaNuovoArchivio filled in.
    if (esito != 0) {
        MessaggioDialogo(messaggio, mtErrore, mbOK);
        return;
    }
    usa(nuova);
}

void TfrmArchivioMancante::usa(const QString &cartella)
{
    // The user chose it: now the settings change.
    Config->Archivi = cartella;
    Config->ArchiviProssimoAvvio.clear();
    GlobalConfig->Leggi();
    // On a failed save the dialog stays open, so the user can choose again.
    if (!Config->Salva()) {
        MessaggioDialogo(QStringLiteral("Impossibile salvare le impostazioni."), mtErrore, mbOK);
        return;
    }
    accept();
}
