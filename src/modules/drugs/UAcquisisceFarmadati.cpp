/*
 * Dialog that rebuilds the drug database from the supplier's complete record files in a data
 * folder. One button imports three fixed files into a copy of Farmaci.db while a progress bar
 * follows the rows. The lines that could not be stored are listed in a read-only box. The copy
 * replaces Farmaci.db only when every line was stored, through SostituisciCatalogo with the
 * program's close and reopen functions.
 */
#include "modules/drugs/UAcquisisceFarmadati.h"

#include "core/UGlobal.h"
#include "data/ImportaFarmadati.h"
#include "data/UDatiStile.h"
#include "modules/drugs/AggiornamentoFarmaci.h"
#include "ui/Archivio.h"
#include "ui/MessaggioDialogo.h"

#include <QApplication>
#include <QDir>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

TfrmAcquisisceFarmadati::TfrmAcquisisceFarmadati(const QString &cartellaDati, QWidget *parent)
    : QDialog(parent),
      m_cartella(cartellaDati.isEmpty() ? QDir(CartellaProgramma()).filePath(QStringLiteral("Daticompleti95")) : cartellaDati)
{
    setObjectName(QStringLiteral("frmAcquisisceFarmadati"));
    setWindowTitle(QStringLiteral("Acquisizione"));
    auto *v = new QVBoxLayout(this);
    m_acquisisci = new QPushButton(QStringLiteral("Acquisisce Archivio Completo"));
    m_acquisisci->setObjectName(QStringLiteral("btAcquisisci"));
    m_barra = new QProgressBar;
    m_barra->setObjectName(QStringLiteral("pbAvanzamento"));
    m_memo = new QPlainTextEdit;
    m_memo->setObjectName(QStringLiteral("mmErrori"));
    m_memo->setReadOnly(true);
    v->addWidget(m_acquisisci);
    v->addWidget(m_barra);
    v->addWidget(m_memo, 1);
    connect(m_acquisisci, &QPushButton::clicked, this, &TfrmAcquisisceFarmadati::AcquisisceArchivioCompleto);
    resize(520, 360);
}

void TfrmAcquisisceFarmadati::AcquisisceArchivioCompleto()
{
    // The rebuild works on the local archive only; with the archive on the server nothing is
    // changed.
    if (ArchivioSulServer()) {
        MessaggioDialogo(QStringLiteral("L'archivio è sul server: l'acquisizione dei farmaci si esegue con l'archivio locale "
                                        "e si trasferisce sul server."),
                         mtInformazione, mbOK);
        return;
    }
    // The target folder is the one frmDatiStile gives for connections when it exists and gives
    // one, otherwise the archives folder.
    const QString cartella = frmDatiStile && !frmDatiStile->CartellaConnessioni().isEmpty() ? frmDatiStile->CartellaConnessioni()
                                                                                            : CartellaArchivi();
    // The button stays disabled until the import ends, so no second import can start meanwhile.
    m_acquisisci->setEnabled(false);
    m_memo->clear();
    QString errore;
    QStringList fallite;
    bool riuscito = false;
    {
        Farmadati::Ricostruzione copia(QDir(cartella).filePath(QStringLiteral("Farmaci.db")));
        riuscito = copia.Inizia(true, &errore);
        if (riuscito) {
            Farmadati::Importatore importatore(copia.Database(), true);
            importatore.Avanzamento = [this](qint64 fatte, qint64 totale) {
                // The bar is updated every 500 rows and at the last one, with its range clamped to
                // INT_MAX; processEvents skips user input, so the window repaints without handling
                // clicks.
                if (fatte % 500 != 0 && fatte != totale)
                    return;
                m_barra->setRange(0, int(std::min<qint64>(totale, INT_MAX)));
                m_barra->setValue(int(fatte));
                QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
            };
            // The three files are imported in this order, and a missing or failing file stops the
            // rest.
            for (const char *nome : {"filmofg.txt", "filmopr.txt", "filmosz.txt"}) {
                const QString file = Farmadati::TrovaFile(m_cartella, QLatin1String(nome));
                if (file.isEmpty()) {
                    riuscito = false;
                    errore = QStringLiteral("Manca il file %1 in %2.").arg(QLatin1String(nome), m_cartella);
                    break;
                }
                if (!(riuscito = importatore.ImportaFile(file, &errore)))
                    break;
            }
            fallite = importatore.RigheFallite;
        }
        // Whole or not at all: the copy takes the place of the working file only
        // when every line was stored.
        riuscito = riuscito && fallite.isEmpty()
                   && SostituisciCatalogo(copia, ChiudiPerSostituzione, RiapriDopoSostituzione, &errore);
    }
    // The failed lines are shown whether or not the swap happened.
    m_memo->setPlainText(fallite.join(QLatin1Char('\n')));
    m_acquisisci->setEnabled(true);
    MessaggioDialogo(QStringLiteral("Acquisizione completata. Errori : ") + QString::number(fallite.size())
                         + (riuscito ? QString() : QStringLiteral("\n") + errore),
                     riuscito ? mtInformazione : mtErrore, mbOK);
}
