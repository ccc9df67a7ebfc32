#include "modules/maintenance/UCompattaRispristina.h"

#include "core/UGlobal.h"
#include "data/Compattazione.h"
#include "data/UDatiStile.h"
#include "ui/MessaggioDialogo.h"
#include "ui/UCommonUI.h"

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QProgressBar>
#include <QVBoxLayout>

TfrmCompattaRispristina::TfrmCompattaRispristina(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmCompattaRispristina"));
    setWindowTitle(QStringLiteral("Compattazione Archivi"));
    setWindowFlags(windowFlags() | Qt::WindowStaysOnTopHint);
    auto *layout = new QVBoxLayout(this);
    lbStato = new QLabel(QStringLiteral(" "));
    lbStato->setObjectName(QStringLiteral("lbStato"));
    pbProgress = new QProgressBar;
    pbProgress->setObjectName(QStringLiteral("pbProgress"));
    pbProgress->setRange(0, 100);
    pbProgress->setValue(0);
    layout->addWidget(lbStato);
    layout->addWidget(pbProgress);
    resize(380, 90);
}

void TfrmCompattaRispristina::Stato(const QString &testo, int progresso)
{
    if (!testo.isNull())
        lbStato->setText(testo);
    if (progresso >= 0)
        pbProgress->setValue(progresso);
    // The window repaints only here: the work runs on this thread.
    repaint();
    QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

bool CompattaArchivi(QWidget *parent)
{
    if (!frmDatiStile)
        return false;
    if (ArchivioSulServer()) {
        MessaggioDialogo(QStringLiteral("L'archivio è sul server: lo compatta il server stesso."), mtInformazione, mbOK);
        return false;
    }
    TfrmCompattaRispristina finestra(parent);
    finestra.show();
    CentraForm(&finestra);
    finestra.Stato(QString());
    frmDatiStile->ChiudiConnessioni();
    QString errore;
    const bool compattato = Compattazione::CompattaArchivio(frmDatiStile->CartellaConnessioni().isEmpty() ? CartellaArchivi() : frmDatiStile->CartellaConnessioni(), [&](int fase, int fasi) {
        finestra.Stato(QStringLiteral("Fase %1/%2 in corso....").arg(fase).arg(fasi), (fase - 1) * 100 / fasi);
    }, &errore);
    const bool aperte = frmDatiStile->ApriConnessioni();
    if (!compattato) {
        finestra.close();
        MessaggioDialogo(errore + (aperte ? QString() : QStringLiteral("\nErrore durante l'apertura delle connessioni. Contattare l'assistenza.")),
                         mtErrore, mbOK);
        return false;
    }
    if (!aperte) {
        finestra.close();
        MessaggioDialogo(QStringLiteral("Errore durante l'apertura delle connessioni. Contattare l'assistenza."), mtPersonalizzato, mbOK);
        return false;
    }
    finestra.Stato(QStringLiteral("Compattazione completata."), 100);
    MessaggioDialogo(QStringLiteral("Compattazione effettuata con successo. Sarà necessario riavviare il programma"), mtPersonalizzato,
                     mbOK);
    return true;
}
