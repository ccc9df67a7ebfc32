// The current patient and what follows it: the status bar, the diary and problem
// trees, the exemptions counter and the deadline panel.
#include "data/DiarioClinico.h"
#include "ui/MessaggioDialogo.h"
#include "core/UCommon.h"
#include "core/UConfig.h"
#include "core/UGlobal.h"
#include "app/UPrincipale.h"
#include "core/Orologio.h"
#include "data/UDatiStile.h"
#include "print/Stampa.h"

#include <QApplication>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QSet>
#include <QSqlQuery>
#include <QTreeWidget>

namespace {
QSqlDatabase clinica() { return QSqlDatabase::database(TfrmDatiStile::cnCartellaClinica, false); }

void impostaPannello(int indice, const QString &testo)
{
    if (frmPrincipale && frmPrincipale->Pannello(indice))
        frmPrincipale->Pannello(indice)->setText(testo);
}

void coloraPannello(int indice, const QColor &colore)
{
    if (!frmPrincipale || !frmPrincipale->Pannello(indice))
        return;
    QLabel *l = frmPrincipale->Pannello(indice);
    QPalette p = l->palette();
    p.setColor(QPalette::Window, colore);
    l->setPalette(p);
}

int pannelloScadenze() { return EdizioneOrlanda() ? 3 : 2; }

QTreeWidgetItem *nodo(QTreeWidgetItem *padre, QTreeWidget *albero, const QString &testo, int codice, int id)
{
    auto *n = padre ? new QTreeWidgetItem(padre, QStringList(testo)) : new QTreeWidgetItem(albero, QStringList(testo));
    n->setData(0, RuoloDatiNodo, QPoint(codice, id));
    return n;
}
}

bool ImpostaPazienteCorrente(int IDPaziente)
{
    if (!InfoPaziente || !frmPrincipale)
        return false;
    if (IDPaziente == 0 || !frmDatiStile) {
        InfoPaziente->IDPaziente = 0;
        InfoPaziente->Nominativo.clear();
        InfoPaziente->Maschio = false;
        frmPrincipale->SvuotaAlberiPaziente();
        impostaPannello(0, QStringLiteral(" Nessun Paziente Selezionato"));
        impostaPannello(1, QString());
        if (EdizioneOrlanda())
            impostaPannello(2, QString());
        frmPrincipale->ImpostaDidascaliaEsenzioni(0);
        return false;
    }
    InfoPaziente->IDPaziente = IDPaziente;
    frmDatiStile->ApriPaziente(IDPaziente);
    const QSqlQuery &a = frmDatiStile->qAnagrafica;
    const bool trovato = a.isActive() && a.isValid();
    InfoPaziente->Maschio = trovato && a.value(QStringLiteral("Maschio")).toBool();
    InfoPaziente->Nominativo = trovato ? a.value(QStringLiteral("Nome")).toString() + QLatin1Char(' ')
                                             + a.value(QStringLiteral("Cognome")).toString()
                                       : QString();
    impostaPannello(0, QLatin1Char(' ') + InfoPaziente->Nominativo);
    const QDate nascita = trovato ? DaISO(a.value(QStringLiteral("Data_nascita")).toString()) : QDate();
    impostaPannello(1, QStringLiteral(" Anni : ")
                           + (nascita.isValid() ? QString::number(EtaInAnni(nascita, Orologio::Oggi())) : QString()));

    if (EdizioneOrlanda()) {
        QString ragioneSociale;
        QSqlQuery q(clinica());
        q.prepare(QStringLiteral("SELECT \"RagioneSociale\" FROM \"Aziende\" WHERE \"IDAzienda\" = ?"));
        q.addBindValue(trovato ? a.value(QStringLiteral("IDAzienda")) : QVariant(0));
        if (q.exec() && q.next())
            ragioneSociale = q.value(0).toString();
        impostaPannello(2, QStringLiteral(" Azienda : ") + ragioneSociale);
    }

    CaricaDiarioClinico();
    CaricaProblemi();

    if (trovato && a.value(QStringLiteral("TDP")).toInt() == 0
        && MessaggioDialogo(QStringLiteral("Il consenso al trattamento dei dati personali non risulta registrato. "
                                           "Stampare il modulo per il consenso ? "),
                            mtConferma, mbYesNo)
               == mrYes) {
        StampaModuloConsenso();
        if (frmPrincipale->ApriAnagraficaPagina)
            frmPrincipale->ApriAnagraficaPagina(1);
    }
    AggiornaNumeroEsenzioni();
    return true;
}

void StampaModuloConsenso()
{
    // A "Sì" that prints nothing must say why.
    if (!frmPrincipale || !frmPrincipale->StampaConsenso) {
        MessaggioDialogo(QStringLiteral("Il modulo per il consenso non può ancora essere stampato: "
                                        "la stampa dei documenti non è ancora disponibile."),
                         mtAttenzione, mbOK);
        return;
    }
    if (Stampa::StampantiInstallate().isEmpty()) {
        MessaggioDialogo(QStringLiteral("Impossibile stampare il modulo per il consenso: nessuna stampante installata."),
                         mtAttenzione, mbOK);
        return;
    }
    frmPrincipale->StampaConsenso();
}

bool ControllaSelezionePaziente()
{
    if (InfoPaziente && InfoPaziente->IDPaziente != 0)
        return true;
    const bool listaAperta = frmPrincipale && frmPrincipale->GestionePazientiAperta && frmPrincipale->GestionePazientiAperta();
    if (listaAperta) {
        MessaggioDialogo(QStringLiteral("Nessun Paziente Selezionato!"), mtInformazione, mbOK);
    } else if (MessaggioDialogo(QStringLiteral("Nessun Paziente Selezionato!\nvuoi selezionarne uno?"), mtConferma, mbYesNo)
                   == mrYes
               && frmPrincipale && frmPrincipale->MostraGestionePazienti) {
        frmPrincipale->MostraGestionePazienti();
    }
    return false;
}

bool ChiudiFormPazienti(QWidget *resta)
{
    ChiusuraInCorso = true;
    const QStringList restano = {QStringLiteral("frmPrincipale"), QStringLiteral("frmGestionePazienti"),
                                 QStringLiteral("frmDatiStile")};
    QSet<const QWidget *> catena;
    for (const QWidget *w = resta; w; w = w->parentWidget())
        catena.insert(w);
    auto chiudibile = [&](const QWidget *w) { return !restano.contains(w->objectName()) && !catena.contains(w); };
    bool chiuse = true;
    if (frmPrincipale)
        for (QMdiSubWindow *f : frmPrincipale->AreaMDI()->subWindowList())
            if (f->widget() && chiudibile(f->widget()))
                chiuse = f->widget()->close() && chiuse;
    for (QWidget *w : QApplication::topLevelWidgets())
        if (w != frmPrincipale && w->isVisible() && chiudibile(w) && !w->inherits("QMenu"))
            chiuse = w->close() && chiuse;
    ChiusuraInCorso = false;
    return chiuse;
}

void CaricaDiarioClinico()
{
    if (!frmPrincipale)
        return;
    QTreeWidget *albero = frmPrincipale->AlberoDiario();
    albero->clear();
    if (TipoUtente == tuSegretaria || !frmDatiStile || InfoPaziente->IDPaziente == 0)
        return;
    QSqlQuery &q = frmDatiStile->qDiarioClinico;
    if (!q.isActive() || !q.first())
        return;
    QTreeWidgetItem *data = nullptr;
    QString dataCorrente;
    do {
        const QString d = q.value(QStringLiteral("Data")).toString();
        if (!data || d != dataCorrente) {
            const QDateTime istante = DaDataOraISO(d);
            const QString testo = istante.isValid() ? FormattaData(istante.date()) : FormattaData(DaISO(d));
            data = nodo(nullptr, albero, testo.isEmpty() ? d : testo, 0, 0);
            dataCorrente = d;
        }
        nodo(data, albero, q.value(QStringLiteral("Descrizione")).toString(), q.value(QStringLiteral("CodiceEvento")).toInt(),
             q.value(QStringLiteral("IDRecordEvento")).toInt());
        data->setExpanded(true);
    } while (q.next());
    albero->scrollToItem(albero->topLevelItem(0), QAbstractItemView::PositionAtTop);
}

void CaricaProblemi()
{
    if (!frmPrincipale)
        return;
    QTreeWidget *albero = frmPrincipale->AlberoProblemi();
    albero->clear();
    if (TipoUtente == tuSegretaria || !frmDatiStile || InfoPaziente->IDPaziente == 0)
        return;
    QSqlQuery q(clinica());
    q.prepare(QStringLiteral("SELECT p.\"IDProblemaCorrente\", c.\"Cod_CIM\", c.\"Descrizione\" "
                             "FROM \"Problemi Correnti\" p JOIN \"PatologieCIM\" c ON c.\"ID\" = p.\"IDCodiceCIM\" "
                             "WHERE p.\"IDPaziente\" = ? ORDER BY p.\"IDProblemaCorrente\""));
    q.addBindValue(InfoPaziente->IDPaziente);
    if (!q.exec())
        return;
    while (q.next())
        nodo(nullptr, albero, QStringLiteral(" (") + q.value(1).toString() + QStringLiteral(") ") + q.value(2).toString(), 0,
             q.value(0).toInt());
}

void AggiornaNumeroEsenzioni()
{
    if (!frmPrincipale || EdizioneOrlanda())
        return;
    int numero = 0;
    if (InfoPaziente && InfoPaziente->IDPaziente != 0) {
        QSqlQuery q(clinica());
        q.prepare(QStringLiteral("SELECT count(*) FROM \"Esenzioni\" WHERE \"IDPaziente\" = ?"));
        q.addBindValue(InfoPaziente->IDPaziente);
        if (q.exec() && q.next())
            numero = q.value(0).toInt();
    }
    frmPrincipale->ImpostaDidascaliaEsenzioni(numero);
}

void ControllaScadenze()
{
    if (!InfoPaziente || InfoPaziente->IDPaziente == 0 || !Config)
        return;
    const QDate oggi = Orologio::Oggi();
    QSqlQuery q(clinica());
    q.prepare(QStringLiteral("SELECT \"IDScadenza\" FROM \"Scadenze\" WHERE \"IDPaziente\" = ? AND \"Rispettata\" = 0 "
                             "AND ? >= \"Data\" AND \"Segnala\" <> 0 ORDER BY \"Data\" ASC"));
    q.addBindValue(InfoPaziente->IDPaziente);
    q.addBindValue(DataISO(oggi.addDays(Config->SegnalaScadenzeGiorniPrima)));
    if (q.exec() && q.next() && frmPrincipale && frmPrincipale->ApriScadenza)
        frmPrincipale->ApriScadenza(q.value(0).toInt());

    QSqlQuery p(clinica());
    p.prepare(QStringLiteral("SELECT \"Descrizione\", \"Data\" FROM \"Scadenze\" WHERE \"IDPaziente\" = ? "
                             "AND \"Rispettata\" = 0 AND \"Data\" >= ? ORDER BY \"Data\" ASC"));
    p.addBindValue(InfoPaziente->IDPaziente);
    p.addBindValue(DataISO(oggi));
    const int pannello = pannelloScadenze();
    if (p.exec() && p.next()) {
        impostaPannello(pannello, TestoProssimaScadenza(p.value(0).toString(), FormattaData(DaISO(p.value(1).toString()))));
        coloraPannello(pannello, QColor(0, 255, 0));
    } else {
        impostaPannello(pannello, QStringLiteral(" Nessuna scadenza"));
        coloraPannello(pannello, QColor(198, 218, 255));
    }
}

void RicaricaDiarioClinico()
{
    if (!frmDatiStile || !InfoPaziente || InfoPaziente->IDPaziente == 0)
        return;
    frmDatiStile->ApriPaziente(InfoPaziente->IDPaziente);
    CaricaDiarioClinico();
    CaricaProblemi();
}
