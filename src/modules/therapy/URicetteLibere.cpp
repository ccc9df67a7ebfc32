/*
 * Lists the current patient's free prescriptions in a read-only grid and lets the doctor add,
 * edit, repeat or delete them. Every action opens the editor through ApriModificaRicettaLibera or
 * calls DatiRicetteLibere directly, then rereads the whole list with Aggiorna, so the grid always
 * mirrors the database rather than being patched in place. ApriRicetteLibere shows the window and
 * can jump straight to one prescription through ApriRicetta.
 */
#include "modules/therapy/URicetteLibere.h"

#include "core/UGlobal.h"
#include "data/RecordSetModel.h"
#include "data/UDatiStile.h"
#include "modules/therapy/DatiRicetteLibere.h"
#include "modules/therapy/UModificaRicettaLibera.h"
#include "ui/CampiCollegati.h"
#include "ui/FinestraPrincipale.h"
#include "ui/Griglia.h"
#include "ui/MessaggioDialogo.h"
#include "ui/PazienteCorrente.h"
#include "ui/UCommonUI.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

namespace {
// The patient is read again on every call, so each action works on whoever is current at that
// moment.
int paziente() { return TPazienteCorrente::Istanza()->IDPaziente(); }
}

TfrmRicetteLibere::TfrmRicetteLibere(QWidget *parent)
    : FormLista(parent), m_griglia(new QTableView(this)), m_ricette(new RecordSet(this))
{
    setObjectName(QStringLiteral("frmRicetteLibere"));
    setWindowTitle(QStringLiteral("Ricette Libere"));
    m_griglia->setObjectName(QStringLiteral("grRicette"));
    m_ricette->setObjectName(QStringLiteral("qRicetteLibere"));
    auto *l = new QVBoxLayout(this);
    auto *gruppo = new QGroupBox(QStringLiteral("Ricette stampate"), this);
    auto *lg = new QVBoxLayout(gruppo);
    auto *pulsanti = new QHBoxLayout;
    // Creates a button, wires it to the given member and appends it to the button row, so buttons
    // appear in call order.
    const auto pulsante = [this, pulsanti](const char *nome, const QString &testo, void (TfrmRicetteLibere::*azione)()) {
        QPushButton *b = Pulsante(this, nome, testo);
        connect(b, &QPushButton::clicked, this, azione);
        pulsanti->addWidget(b);
    };
    pulsante("SBNuovo", QStringLiteral("Nuovo"), &TfrmRicetteLibere::Nuovo);
    pulsante("SBModifica", QStringLiteral("Modifica"), &TfrmRicetteLibere::Modifica);
    pulsante("SBElimina", QStringLiteral("Elimina"), &TfrmRicetteLibere::Elimina);
    pulsante("SBReplica", QStringLiteral("Replica"), &TfrmRicetteLibere::Replica);
    pulsanti->addStretch();
    lg->addLayout(pulsanti);
    lg->addWidget(m_griglia);
    l->addWidget(gruppo);

    // Any nonzero RicettarioSSN shows "SSN"; zero or a null value shows "Personale".
    m_ricette->addCalculatedField(QStringLiteral("Ricettario"), [](const RecordSet::Row &r) {
        return QVariant(r.value(QStringLiteral("RicettarioSSN")).toInt() ? QStringLiteral("SSN") : QStringLiteral("Personale"));
    });
    auto *modello = new RecordSetModel(m_ricette, this);
    modello->addColumn(QStringLiteral("Data"), QStringLiteral("Data"), RecordSetModel::Kind::Date);
    modello->addColumn(QStringLiteral("TestoLibero"), QStringLiteral("Testo della Ricetta"));
    modello->addColumn(QStringLiteral("Ricettario"), QStringLiteral("Ricettario"));
    modello->setReadOnly(true);
    // The list is read before the grid is set up and its columns fitted.
    Aggiorna();
    PreparaGriglia(m_griglia, modello, [this] { Modifica(); });
    // Column 1 is the prescription text, so it takes the width left over by the date and pad
    // columns.
    m_griglia->horizontalHeader()->setSectionResizeMode(1, QHeaderView::Stretch);
    AdattaColonne(m_griglia);
    resize(720, 420);
}

void TfrmRicetteLibere::Aggiorna()
{
    LetturaRiuscita(DatiRicetteLibere::ApriElenco(m_ricette, DBCartella(), paziente()), m_ricette);
}

void TfrmRicetteLibere::Nuovo()
{
    // Zero for both keys means a blank prescription; only a positive answer from the editor
    // rereads the list.
    if (ApriModificaRicettaLibera(0, 0, this) > 0)
        Aggiorna();
}

void TfrmRicetteLibere::Modifica()
{
    if (!m_ricette->hasCurrent())
        return;
    // The key is taken before the editor runs, because Aggiorna rereads the record set and the
    // current row is lost.
    const int id = m_ricette->value(QStringLiteral("IDRicetta")).toInt();
    if (ApriModificaRicettaLibera(id, 0, this) > 0) {
        Aggiorna();
        // Puts the cursor back on the edited prescription after the reload.
        m_ricette->locate(QStringLiteral("IDRicetta"), id);
    }
}

void TfrmRicetteLibere::Replica()
{
    if (!m_ricette->hasCurrent())
        return;
    // A zero first key with the selected prescription as the second starts a new prescription from
    // the selected one.
    if (ApriModificaRicettaLibera(0, m_ricette->value(QStringLiteral("IDRicetta")).toInt(), this) > 0)
        Aggiorna();
}

void TfrmRicetteLibere::Elimina()
{
    if (!m_ricette->hasCurrent()
        || MessaggioDialogo(QStringLiteral("Vuoi eliminare la ricetta selezionata ?"), mtConferma, mbYesNo) != mrYes)
        return;
    QString errore;
    // A failed delete is shown, but the list and the clinical diary are reloaded either way.
    if (!DatiRicetteLibere::Elimina(DBCartella(), paziente(), m_ricette->value(QStringLiteral("IDRicetta")).toInt(), &errore))
        MessaggioDialogo(errore, mtErrore, mbOK);
    Aggiorna();
    RicaricaDiarioClinico();
}

void TfrmRicetteLibere::ApriRicetta(int IDRicetta)
{
    // A key of zero or one not in the list does nothing; otherwise the row becomes current and
    // opens as a double click would.
    if (IDRicetta > 0 && m_ricette->locate(QStringLiteral("IDRicetta"), IDRicetta))
        Modifica();
}

TfrmRicetteLibere *ApriRicetteLibere(int IDRicetta)
{
    // MostraFiglio may give back no window, so the jump is only attempted on a real one.
    auto *lista = MostraFiglio<TfrmRicetteLibere>([] { return new TfrmRicetteLibere; });
    if (lista)
        lista->ApriRicetta(IDRicetta);
    return lista;
}
