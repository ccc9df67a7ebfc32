/*
 * Implements the clinical-record list. CreaStandard builds the plain layout and opens the
 * patient's rows, and Prepara binds the grid and buttons. Every button ends in modifica, which
 * runs the subclass's edit form modally; Nuovo and Apri differ only in whether the form appends a
 * row. After a confirmed edit or a deletion the list may mark itself changed, and after a save the
 * diary is reloaded.
 */
#include "ui/ListaCartella.h"
#include "ui_ListaCartella.h"

#include "ui/Aiuto.h"
#include "ui/Griglia.h"
#include "ui/MessaggioDialogo.h"
#include "ui/UCommonUI.h"
#include "core/UGlobal.h"
#include "ui/PazienteCorrente.h"
#include "ui/CampiCollegati.h"

#include <QAbstractButton>
#include <QTableView>

bool ApriRighePaziente(RecordSet *rs, const QString &tabella, const QString &chiave)
{
    return LetturaRiuscita(ApriTabellaPaziente(rs, tabella, TPazienteCorrente::Istanza()->IDPaziente(), chiave), rs);
}

ListaCartella::ListaCartella(QWidget *parent) : FormLista(parent) {}

RecordSet *ListaCartella::CreaStandard(const QString &nomeForm, const QString &titolo, int argomentoAiuto,
                                       const QString &tabella, const QString &nomeTabella, const QString &chiave)
{
    Ui::ListaCartella ui;
    ui.setupUi(this);
    m_griglia = ui.grLista;
    setObjectName(nomeForm);
    setWindowTitle(titolo);
    if (argomentoAiuto > 0)
        Aiuto::ImpostaArgomento(this, argomentoAiuto);
    auto *rs = new RecordSet(this);
    rs->setObjectName(nomeTabella);
    ApriRighePaziente(rs, tabella, chiave);
    ImpostaTabelle({rs});
    return rs;
}

void ListaCartella::Prepara(RecordSetModel *modello, const Testi &testi, QTableView *griglia)
{
    if (griglia)
        m_griglia = griglia;
    m_testi = testi;
    // A double click goes through Apri, so it gives the same message when no row is current.
    PreparaGriglia(m_griglia, modello, [this] { Apri(); });
    auto collega = [this](const char *nome, void (ListaCartella::*azione)()) {
        if (auto *b = findChild<QAbstractButton *>(QString::fromLatin1(nome)))
            connect(b, &QAbstractButton::clicked, this, azione);
    };
    collega("SBNuovo", &ListaCartella::Nuovo);
    collega("SBApri", &ListaCartella::Apri);
    // SBEdit is a second name for SBApri; a form may have either.
    collega("SBEdit", &ListaCartella::Apri);
    collega("SBElimina", &ListaCartella::Elimina);
    CollegaPulsantiStandard();
}

void ListaCartella::Nuovo() { modifica(true); }

void ListaCartella::Apri()
{
    if (!Tabella()->hasCurrent()) {
        MessaggioDialogo(m_testi.nessunoSelezionato, mtInformazione, mbOK);
        return;
    }
    modifica(false);
}

void ListaCartella::Elimina()
{
    if (!Tabella()->hasCurrent())
        return;
    if (MessaggioDialogo(m_testi.eliminare, mtConferma, mbYesNo) != mrYes)
        return;
    Tabella()->deleteCurrent();
    if (m_segnaDopoModifica)
        SegnaModificato();
    DopoEliminazione();
}

void ListaCartella::modifica(bool nuovo)
{
    // A subclass answering null opens nothing, and DopoModifica is not called.
    FormModifica *f = CreaModifica(nuovo);
    if (!f)
        return;
    CentraForm(f);
    // exec blocks until the form closes, and Confermato is read before the form is deleted.
    f->exec();
    const bool confermato = f->Confermato();
    delete f;
    if (confermato && m_segnaDopoModifica)
        SegnaModificato();
    // DopoModifica runs for cancelled forms too, with false.
    DopoModifica(confermato);
}

void ListaCartella::DopoSalvataggio() { RicaricaDiarioClinico(); }
