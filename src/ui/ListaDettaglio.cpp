/*
 * Wires a form's detail-row buttons to a record set through two callbacks: m_modifica opens a
 * row's own form and answers whether it was confirmed, and m_modificato marks the owning form
 * changed. Only a confirmed edit or an accepted deletion calls m_modificato.
 */
#include "ui/ListaDettaglio.h"

#include "data/RecordSet.h"
#include "ui/MessaggioDialogo.h"

#include <QAbstractButton>
#include <QWidget>

ListaDettaglio::ListaDettaglio(QObject *parent, RecordSet *righe, std::function<bool(bool)> modifica,
                               std::function<void()> modificato, Testi testi)
    : QObject(parent), m_righe(righe), m_modifica(std::move(modifica)), m_modificato(std::move(modificato)),
      m_testi(std::move(testi))
{
}

void ListaDettaglio::Collega(QWidget *form, const char *nuovo, const char *apri, const char *elimina)
{
    const QList<std::pair<const char *, void (ListaDettaglio::*)()>> pulsanti = {
        {nuovo, &ListaDettaglio::Nuovo}, {apri, &ListaDettaglio::Apri}, {elimina, &ListaDettaglio::Elimina}};
    for (const auto &[nome, azione] : pulsanti)
        if (auto *b = nome ? form->findChild<QAbstractButton *>(QString::fromLatin1(nome)) : nullptr)
            connect(b, &QAbstractButton::clicked, this, azione);
}

void ListaDettaglio::Nuovo()
{
    // A new row cancelled in its form leaves the owning form unmarked, because m_modificato runs
    // only on true.
    if (m_modifica(true))
        m_modificato();
}

void ListaDettaglio::Apri()
{
    if (!m_righe->hasCurrent()) {
        if (!m_testi.nessunoSelezionato.isEmpty())
            MessaggioDialogo(m_testi.nessunoSelezionato, mtInformazione, mbOK);
        return;
    }
    if (m_modifica(false))
        m_modificato();
}

void ListaDettaglio::Elimina()
{
    // Without a current row Elimina returns before asking anything.
    if (!m_righe->hasCurrent())
        return;
    if (MessaggioDialogo(m_testi.domandaElimina, mtConferma, mbYesNo) != mrYes)
        return;
    m_righe->deleteCurrent();
    m_modificato();
}
