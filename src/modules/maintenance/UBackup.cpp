/*
 * Runs the "Backup Archivio Pazienti" dialog. The user picks a destination, either a writable
 * mounted medium or a folder, and backup() checks it, names the zip after today's date and lets
 * CopiaArchivio::Backup write it. The progress callback pumps events so that "Annulla" can reach
 * reject(), which only raises m_annullato while m_inCorso is set; the callback then returns false
 * and the work stops. For a server archive it can also offer a pg_dump copy of the database. The
 * dialog also deletes the folders a restore kept from the previous archive, asking about each one.
 */
#include "modules/maintenance/UBackup.h"

#include "ui/Aiuto.h"
#include "core/Orologio.h"
#include "core/UCommon.h"
#include "core/UConfig.h"
#include "core/UGlobal.h"
#include "data/CopiaArchivio.h"
#include "data/CopiaServer.h"
#include "data/UDatiStile.h"
#include "ui/UCercaCartella.h"
#include "ui/FinestraPrincipale.h"
#include "ui/MessaggioDialogo.h"
#include "ui/UCommonUI.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QStorageInfo>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
// Sets the object name and hands back the same pointer, so each widget can be created, named and
// stored in one expression.
template <class T>
T *nominato(T *w, const char *nome)
{
    w->setObjectName(QLatin1String(nome));
    return w;
}
}

TfrmBackup::TfrmBackup(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmBackup"));
    Aiuto::ImpostaArgomento(this, 75);
    setWindowTitle(QStringLiteral("Backup Archivio Pazienti"));
    setModal(true);
    auto *destinazione = new QGroupBox(QStringLiteral("Destinazione dei dati da salvare"));
    auto *griglia = new QGridLayout(destinazione);
    rbSupporto = nominato(new QRadioButton(QStringLiteral("Copia i dati su un supporto rimovibile")), "rbSupporto");
    cbSupporti = nominato(new QComboBox, "cbSupporti");
    rbCartella = nominato(new QRadioButton(QStringLiteral("Copia i dati su disco rigido o altra periferica di backup")), "rbCartella");
    // The folder field starts at the documents folder, in native separators; backup() converts it
    // back before use.
    edCartella = nominato(new QLineEdit(QDir::toNativeSeparators(CartellaDocumenti())), "edCartella");
    btCartella = nominato(new QToolButton, "btCartella");
    btCartella->setText(QStringLiteral("..."));
    griglia->addWidget(rbSupporto, 0, 0, 1, 2);
    griglia->addWidget(new QLabel(QStringLiteral("Supporto")), 1, 0);
    griglia->addWidget(cbSupporti, 1, 1, 1, 2);
    griglia->addWidget(rbCartella, 2, 0, 1, 3);
    griglia->addWidget(new QLabel(QStringLiteral("Cartella destinata a contenere il backup")), 3, 0, 1, 3);
    griglia->addWidget(edCartella, 4, 0, 1, 2);
    griglia->addWidget(btCartella, 4, 2);

    lbStato = nominato(new QLabel(QStringLiteral(" ")), "lbStato");
    // A long file name must not widen the window.
    lbStato->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    pbProgress = nominato(new QProgressBar, "pbProgress");
    pbProgress->setRange(0, 100);
    pbProgress->setValue(0);
    btBackup = nominato(new QPushButton(QStringLiteral("Backup")), "btBackup");
    btAnnulla = nominato(new QPushButton(QStringLiteral("Annulla")), "btAnnulla");
    btEliminaConservato = nominato(new QPushButton(QStringLiteral("Elimina archivio precedente...")), "btEliminaConservato");
    auto *pulsanti = new QHBoxLayout;
    pulsanti->addWidget(btEliminaConservato);
    pulsanti->addStretch();
    pulsanti->addWidget(btBackup);
    pulsanti->addWidget(btAnnulla);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(destinazione);
    layout->addWidget(lbStato);
    layout->addWidget(pbProgress);
    layout->addLayout(pulsanti);
    resize(460, 280);

    // The item text is the native form for display, and the item data is the path as listed;
    // backup() reads the data, so the displayed form never reaches the file code.
    for (const QString &s : SupportiRimovibili())
        cbSupporti->addItem(QDir::toNativeSeparators(s), s);
    // Without a medium there is only the folder to choose.
    const bool supporti = cbSupporti->count() > 0;
    // With no medium listed, both the option and the list are disabled and the folder option is
    // pre-selected.
    rbSupporto->setEnabled(supporti);
    cbSupporti->setEnabled(supporti);
    (supporti ? rbSupporto : rbCartella)->setChecked(true);

    // A chosen folder also selects the folder option, so the next backup uses it; cancelling the
    // picker (empty answer) changes nothing.
    connect(btCartella, &QToolButton::clicked, this, [this] {
        const QString scelta = TfrmCercaCartella::Scegli(QDir::fromNativeSeparators(edCartella->text()), this);
        if (!scelta.isEmpty()) {
            edCartella->setText(QDir::toNativeSeparators(scelta));
            rbCartella->setChecked(true);
        }
    });
    connect(btBackup, &QPushButton::clicked, this, &TfrmBackup::backup);
    connect(btAnnulla, &QPushButton::clicked, this, &TfrmBackup::reject);
    connect(btEliminaConservato, &QPushButton::clicked, this, &TfrmBackup::eliminaConservato);
    mostraConservato();
}

namespace {
// Falls back to CartellaArchivi() when frmDatiStile is null; backup() repeats the same choice
// inline.
QString cartellaArchivio() { return frmDatiStile ? frmDatiStile->CartellaArchivio() : CartellaArchivi(); }
}

void TfrmBackup::mostraConservato()
{
    // value(0) gives an empty tooltip on an empty list, but the button is hidden then anyway.
    const QStringList conservate = CopiaArchivio::CartelleConservate(cartellaArchivio());
    btEliminaConservato->setVisible(!conservate.isEmpty());
    btEliminaConservato->setToolTip(QDir::toNativeSeparators(conservate.value(0)));
}

void TfrmBackup::eliminaConservato()
{
    // Each kept folder gets its own question; "No" skips to the next folder, and a failed removal
    // shows its error and goes on with the rest.
    for (const QString &c : CopiaArchivio::CartelleConservate(cartellaArchivio())) {
        if (MessaggioDialogo(QStringLiteral("L'archivio di prima del ripristino è conservato nella cartella \"%1\". Eliminarlo? "
                                            "I dati che contiene non potranno più essere recuperati.")
                                 .arg(QDir::toNativeSeparators(c)),
                             mtConferma, mbYesNo)
            != mrYes)
            continue;
        // The wait cursor is restored before any error box, so the box is not shown under a busy
        // cursor.
        QApplication::setOverrideCursor(Qt::WaitCursor);
        QString errore;
        const bool rimossa = CopiaArchivio::RimuoviConservata(cartellaArchivio(), c, &errore);
        QApplication::restoreOverrideCursor();
        if (!rimossa)
            MessaggioDialogo(errore, mtErrore, mbOK);
    }
    // Refreshes the button so that it hides once no kept folder is left.
    mostraConservato();
}

QStringList TfrmBackup::SupportiRimovibili()
{
    QStringList supporti;
    // Only valid, ready, writable volumes mounted under /media/, /run/media/ or /mnt/ are listed;
    // a medium mounted elsewhere must be reached through the folder option.
    for (const QStorageInfo &s : QStorageInfo::mountedVolumes()) {
        const QString radice = s.rootPath();
        if (s.isValid() && s.isReady() && !s.isReadOnly()
            && (radice.startsWith(QLatin1String("/media/")) || radice.startsWith(QLatin1String("/run/media/"))
                || radice.startsWith(QLatin1String("/mnt/"))))
            supporti << radice;
    }
    return supporti;
}

void TfrmBackup::Esegui(QWidget *parent)
{
    TfrmBackup f(parent);
    CentraForm(&f);
    f.exec();
}

// The Escape key, which QDialog routes to reject, also only raises the flag while a backup runs.
void TfrmBackup::reject()
{
    // During the backup "Annulla" stops it; the form closes once it has stopped.
    if (m_inCorso) {
        m_annullato = true;
        return;
    }
    QDialog::reject();
}

void TfrmBackup::backup()
{
    // The selected option decides the source of the path; it is trimmed and given '/' separators,
    // and an empty or non-directory path stops here before anything is written.
    const QString cartella = QDir::fromNativeSeparators(
        (rbSupporto->isChecked() ? cbSupporti->currentData().toString() : edCartella->text()).trimmed());
    if (cartella.isEmpty() || !QFileInfo(cartella).isDir()) {
        MessaggioDialogo(QStringLiteral("La cartella selezionata non esiste."), mtPersonalizzato, mbOK);
        return;
    }
    // The zip's name comes from the destination folder and today's date.
    const QString zip = CopiaArchivio::NomeBackup(cartella, Orologio::Oggi());
    const bool locale = !ArchivioSulServer();
    TSospensioneTimer pausa;
    // m_inCorso must be set before the work starts so that "Annulla" cancels instead of closing.
    // Disabling "Backup" keeps the events pumped in the callback from starting a second backup
    // inside the first.
    m_inCorso = true;
    m_annullato = false;
    btBackup->setEnabled(false);
    const CopiaArchivio::Esito esito = CopiaArchivio::Backup(
        frmDatiStile ? frmDatiStile->CartellaArchivio() : CartellaArchivi(), zip, locale,
        [this](int percento, const QString &stato) {
            // qMax keeps the bar from moving back: a report of 40 after 55 leaves it at 55.
            pbProgress->setValue(qMax(pbProgress->value(), percento));
            lbStato->setText(stato);
            // "Annulla" reaches the form here: the work runs on this thread.
            QApplication::processEvents();
            // Once "Annulla" has been pressed this returns false, and Backup ends with
            // esito.annullato set.
            return !m_annullato;
        });
    // Cleared before any message, so from here "Annulla" closes the dialog normally.
    m_inCorso = false;
    btBackup->setEnabled(true);
    if (esito.annullato) {
        MessaggioDialogo(QStringLiteral("Il backup è stato interrotto"), mtPersonalizzato, mbOK);
        // A cancelled backup closes the dialog after the notice.
        QDialog::reject();
        return;
    }
    // A failure leaves the dialog open, so another destination can be tried.
    if (!esito.riuscito) {
        lbStato->setText(QStringLiteral("Backup non riuscito"));
        MessaggioDialogo(QStringLiteral("Errore durante la creazione del file ") + QDir::toNativeSeparators(zip)
                             + QStringLiteral(". Controllare che lo spazio su disco sia sufficiente.\n") + esito.messaggio,
                         mtErrore, mbOK);
        return;
    }
    pbProgress->setValue(100);
    lbStato->setText(QStringLiteral("Backup completato"));
    // The size uses Italian formatting with one decimal in traditional 1024-based units: 1536
    // bytes read as "1,5 KB".
    QString testo = QStringLiteral("Il file di backup è stato scritto con successo nella cartella ")
                    + QDir::toNativeSeparators(cartella)
                    + QStringLiteral("\nFile: %1 (%2), verificato.")
                          .arg(QFileInfo(esito.file).fileName(),
                               QLocale(QLocale::Italian).formattedDataSize(esito.dimensione, 1, QLocale::DataSizeTraditionalFormat));
    // For a server archive the zip holds only the archive folder's files, so the message adds how
    // to save the clinical data.
    if (!locale)
        testo += QStringLiteral("\nL'archivio è sul server %1: il backup contiene i file della cartella dell'archivio "
                                "(documenti, immagini, referti, modelli), non i dati clinici. Eseguire il backup del "
                                "database con gli strumenti del server (ad esempio pg_dump).")
                     .arg(ServerArchivio().Nome());
    // The clinical data of a server archive: its own copy beside the zip, when the
    // server's tool is on this computer.
    if (locale || CopiaServer::ProgrammaCopia().isEmpty()) {
        // Reached for a local archive, or for a server archive when no copy program was found;
        // there is nothing more to offer.
        MessaggioDialogo(testo, mtPersonalizzato, mbOK);
        return;
    }
    // Answering "No" ends the backup with the zip already written and verified.
    if (MessaggioDialogo(testo + QStringLiteral("\n\nEseguire ora anche la copia del database del server con pg_dump nella "
                                                "stessa cartella?"),
                         mtConferma, mbYesNo)
        != mrYes)
        return;
    lbStato->setText(QStringLiteral("Copia del database del server in corso..."));
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // The database copy runs with the server's TLS setting into the same folder and date as the
    // zip. It reports no progress and cannot be cancelled, so only the wait cursor shows it is
    // running.
    const CopiaServer::Esito copia = CopiaServer::Esegui(ServerArchivio(), Config->ServerTLS, cartella, Orologio::Oggi());
    QApplication::restoreOverrideCursor();
    lbStato->setText(copia.riuscita ? QStringLiteral("Backup completato") : QStringLiteral("Copia del database non riuscita"));
    MessaggioDialogo(copia.messaggio, copia.riuscita ? mtInformazione : mtErrore, mbOK);
}
