#include "ui/Archivio.h"

#include "core/UGlobal.h"
#include "data/UDatiStile.h"
#include "ui/MessaggioDialogo.h"
#include "ui/Servizi.h"

#include <QGuiApplication>
#include <QLineEdit>
#include <QStringList>
#include <QVariant>

namespace {
void avvisaAggiornamento(const TfrmDatiStile *dati)
{
    if (!dati->ErroreAggiornamento().isEmpty())
        MessaggioDialogo(QStringLiteral("DAO Error : ") + dati->ErroreAggiornamento(), mtPersonalizzato, mbOK);
}
}

bool ApriArchivio(TfrmDatiStile *dati)
{
    if (!dati)
        return false;
    // The hourglass while the files open and the upgrade runs.
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    const bool aperte = dati->ApriConnessioni();
    QGuiApplication::restoreOverrideCursor();
    if (!aperte) {
        QString testo = QStringLiteral("Impossibile stabilire la connessione !");
        if (!dati->UltimoErrore().isEmpty())
            testo += QLatin1Char('\n') + dati->UltimoErrore();
        MessaggioDialogo(testo, mtErrore, mbOK);
        return false;
    }
    avvisaAggiornamento(dati);
    return true;
}

bool AggiornaStrutturaArchivio(TfrmDatiStile *dati)
{
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    const bool aggiornata = dati->AggiornaStruttura();
    QGuiApplication::restoreOverrideCursor();
    if (aggiornata)
        return true;
    avvisaAggiornamento(dati);
    return false;
}

void PreparaElencoComuni()
{
    delete ElencoComuni;
    ElencoComuni = new QStringList;
    if (frmDatiStile)
        for (const TComune &c : frmDatiStile->TabComuni)
            ElencoComuni->append(c.Descrizione);
    ElencoComuni->sort(Qt::CaseInsensitive);
}

bool CheckComune(QLineEdit *edit, QWidget *target, int &IDComune)
{
    if (!frmDatiStile)
        return false;
    const QString testo = edit->text();
    if (const TComune *c = frmDatiStile->TrovaComune(testo)) {
        IDComune = c->IDComune;
        if (target) {
            QString nome, regione, sigla;
            frmDatiStile->InfoComune(c->IDComune, nome, regione, sigla);
            target->setProperty("text", sigla);
        }
        return true;
    }
    if (testo.trimmed().isEmpty()) {
        IDComune = 0;
        if (target)
            target->setProperty("text", QString());
        return true;
    }
    if (MessaggioDialogo(QStringLiteral("Il Comune inserito non è presente nell'archivio si vuole procedere con "
                                        "l'inserimento ?"),
                         mtConferma, mbYesNo)
        != mrYes)
        return false;
    TServiziPazienti *pazienti = Servizi::Pazienti();
    const int nuovo = pazienti ? pazienti->NuovoComune(testo) : 0;
    if (nuovo <= 0)
        return false;
    // The form has saved the row: the lookups and the suggestions learn it.
    const QString nome = frmDatiStile->AggiungiComune(nuovo);
    IDComune = nuovo;
    edit->setText(nome.isEmpty() ? testo : nome);
    return true;
}
