/*
 * Lists the current patient's visits through the shared list form, adds a row of chart buttons,
 * and keeps the clinical diary in step with what is written. The constructor builds the standard
 * record set sorted newest first, attaches the problem lookup, sets the grid columns and inserts
 * the chart buttons into the main layout. Edits go through the form returned by CreaModifica.
 * After a confirmed edit the table is refreshed so its order is rebuilt. After each write,
 * DopoScrittura updates the diary from the table and the keys deleted by that write.
 */
#include "modules/record/UVisite.h"

#include "core/UGlobal.h"
#include "data/DiarioClinico.h"
#include "modules/record/UGraficiVisite.h"
#include "modules/record/UModificaVisita.h"
#include "ui/FinestraPrincipale.h"
#include "ui/PazienteCorrente.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
// The pressure and heart-rate columns hold numbers even while the list is empty.
class ModelloVisite : public ModelloCartella
{
public:
    using ModelloCartella::ModelloCartella;
    // Columns from index 3 on ("P. min", "P. max", "F.C.") answer "0000" for RuoloCampione,
    // whatever the rows hold.
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override
    {
        if (role == RuoloCampione && orientation == Qt::Horizontal && section >= 3)
            return QStringLiteral("0000");
        return ModelloCartella::headerData(section, orientation, role);
    }
};
}

TfrmVisite::TfrmVisite(QWidget *parent) : ListaCartella(parent)
{
    RecordSet *rs = CreaStandard(QStringLiteral("frmVisite"), QStringLiteral("Visite"), 70, QStringLiteral("Visite"),
                                 QStringLiteral("qVisite"), QStringLiteral("IDVisita"));
    // The sort is set before first() so the current row starts on the newest visit.
    rs->setSort(QStringLiteral("DataVisita DESC"));
    rs->first();
    // The problem as the list shows it: description first.
    DatiCartella::AggiungiProblemaVisita(rs, QStringLiteral("IDCodiceCIM"));
    auto *modello = new ModelloVisite(rs, QString(), this);
    modello->addColumn(QStringLiteral("DataVisita"), QStringLiteral("Data"), RecordSetModel::Kind::Date);
    modello->addColumn(QStringLiteral("Problema"), QStringLiteral("Problema"));
    modello->addColumn(QStringLiteral("Sintomi"), QStringLiteral("Sintomi"));
    modello->addColumn(QStringLiteral("PressioneArteriosaMin"), QStringLiteral("P. min"));
    modello->addColumn(QStringLiteral("PressioneArteriosaMax"), QStringLiteral("P. max"));
    modello->addColumn(QStringLiteral("FrequenzaCardiaca"), QStringLiteral("F.C."));
    // The two texts go to Prepara: the first for no selection, the second as the delete question.
    Prepara(modello, {QStringLiteral("Nessuna visita selezionato!"), QStringLiteral("Vuoi eliminare la visita selezionata?")});
    ModificatoDopoOgniModifica();

    // The charts, under their label.
    auto *grafici = new QHBoxLayout;
    grafici->addWidget(new QLabel(QStringLiteral("Grafici")));
    // Each call creates a named button, connects it to the given chart slot and appends it to the
    // row, so the buttons appear in call order.
    auto pulsante = [this, grafici](const char *nome, const QString &testo, void (TfrmVisite::*apri)()) {
        auto *b = new QPushButton(testo, this);
        b->setObjectName(QString::fromLatin1(nome));
        connect(b, &QPushButton::clicked, this, apri);
        grafici->addWidget(b);
    };
    pulsante("SBPressione", QStringLiteral("Pressione"), &TfrmVisite::GraficoPressione);
    pulsante("SBFrequenza", QStringLiteral("Freq. Cardiaca"), &TfrmVisite::GraficoFrequenzaCardiaca);
    pulsante("SBPeso", QStringLiteral("Peso"), &TfrmVisite::GraficoPeso);
    grafici->addStretch();
    // The row goes in as the main layout's second item, and only when that layout is a
    // QVBoxLayout.
    if (auto *principale = qobject_cast<QVBoxLayout *>(layout()))
        principale->insertLayout(1, grafici);
}

void TfrmVisite::ApriVisita(int IDVisita)
{
    // An ID of 0 or below, or one not among the rows, leaves the current row and opens nothing.
    if (IDVisita > 0 && Tabella()->locate(QStringLiteral("IDVisita"), IDVisita))
        Apri();
}

// Each chart receives the whole table, so it shows the rows as they are now, not only as written.
void TfrmVisite::GraficoPressione() { ApriGraficoPressione(Tabella()); }
void TfrmVisite::GraficoFrequenzaCardiaca() { ApriGraficoFrequenzaCardiaca(Tabella()); }
void TfrmVisite::GraficoPeso() { ApriGraficoPeso(Tabella()); }

void TfrmVisite::DopoModifica(bool confermato)
{
    // A new or re-dated visit takes its place among the others, newest first.
    if (confermato)
        Tabella()->refresh();
}

FormModifica *TfrmVisite::CreaModifica(bool nuovo) { return new TfrmModificaVisita(Tabella(), nuovo, this); }

bool TfrmVisite::DopoScrittura(const RecordSet::CommitInfo &info, QString *errore)
{
    // The diary entries of the visits written, and of the visits deleted by this write only.
    const int paziente = TPazienteCorrente::Istanza()->IDPaziente();
    // The visit key and date columns identify each entry under the kind ceVisita. The deleted keys
    // come from this commit only, so rows deleted earlier are left alone.
    return AggiornaDiarioClinico(info.db, paziente, *Tabella(), QStringLiteral("IDVisita"), QStringLiteral("DataVisita"),
                                 false, ceVisita, info.deletedKeys, nullptr, errore);
}

TfrmVisite *ApriVisite(int IDVisita)
{
    // No main window means no list is created.
    if (!FinestraPrincipale())
        return nullptr;
    auto *lista = MostraFiglio<TfrmVisite>([] { return new TfrmVisite; });
    // With the default ID of 0, ApriVisita does nothing and only the list is shown.
    lista->ApriVisita(IDVisita);
    return lista;
}
