/*
 * Lists the current patient's documents in a two-column grid and opens the chosen one in the word
 * processor. Aggiorna fills the grid from DatiDocumenti::Documenti and keeps each document's ID in
 * the date cell's Qt::UserRole. Apri reads that ID back from the current row, fetches the record,
 * builds its path and passes it to WordProcessor::Avvia. ApriDocumento finds a row by ID and then
 * goes through Apri. ApriDocumentiPaziente shows the form through MostraFiglio, refreshes it and,
 * for a positive key, opens that document.
 */
#include "modules/documents/UDocumentiPaziente.h"

#include "core/UGlobal.h"
#include "data/UDatiStile.h"
#include "modules/documents/DatiDocumenti.h"
#include "modules/documents/WordProcessor.h"
#include "ui/CampiCollegati.h"
#include "ui/FinestraPrincipale.h"
#include "ui/MessaggioDialogo.h"
#include "ui/PazienteCorrente.h"
#include "ui/UCommonUI.h"

#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {
// Read on each call rather than stored, so every query uses the patient who is current at that
// moment.
int paziente() { return TPazienteCorrente::Istanza()->IDPaziente(); }
}

TfrmDocumentiPaziente::TfrmDocumentiPaziente(QWidget *parent) : QWidget(parent), m_griglia(new QTableWidget(0, 2, this))
{
    setObjectName(QStringLiteral("frmDocumentiPaziente"));
    setWindowTitle(QStringLiteral("Documenti"));
    auto *l = new QVBoxLayout(this);
    auto *pulsanti = new QHBoxLayout;
    auto *apri = Pulsante(this, "SBApri", QStringLiteral("Apri"));
    connect(apri, &QPushButton::clicked, this, &TfrmDocumentiPaziente::Apri);
    pulsanti->addWidget(apri);
    pulsanti->addStretch();
    l->addLayout(pulsanti);
    m_griglia->setObjectName(QStringLiteral("grDocumenti"));
    m_griglia->setHorizontalHeaderLabels({QStringLiteral("Data"), QStringLiteral("Documento")});
    m_griglia->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_griglia->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_griglia->setSelectionMode(QAbstractItemView::SingleSelection);
    m_griglia->verticalHeader()->hide();
    m_griglia->horizontalHeader()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
    m_griglia->horizontalHeader()->setStretchLastSection(true);
    // Apri ignores the clicked cell's coordinates and works on currentRow(), like the button does.
    connect(m_griglia, &QTableWidget::cellDoubleClicked, this, &TfrmDocumentiPaziente::Apri);
    l->addWidget(m_griglia);
    Aggiorna();
    resize(560, 380);
}

bool TfrmDocumentiPaziente::Aggiorna()
{
    QString errore;
    // On failure the optional is empty and errore holds the reason; returning here leaves the grid
    // with its previous rows.
    const auto documenti = DatiDocumenti::Documenti(DBCartella(), paziente(), &errore);
    if (!LetturaRiuscita(documenti.has_value(), QStringLiteral("i documenti del paziente"), errore))
        return false;
    // setRowCount grows or shrinks the grid to the new count and setItem replaces each cell, so a
    // shorter list leaves no stale rows behind.
    m_griglia->setRowCount(int(documenti->size()));
    for (int r = 0; r < documenti->size(); ++r) {
        const DatiDocumenti::Documento &d = documenti->at(r);
        auto *data = new QTableWidgetItem(d.Data.toString(QStringLiteral("dd/MM/yyyy")));
        // The ID rides in column 0's UserRole; Apri and ApriDocumento read it from there, so the
        // date cell must stay in column 0.
        data->setData(Qt::UserRole, d.ID);
        m_griglia->setItem(r, 0, data);
        m_griglia->setItem(r, 1, new QTableWidgetItem(d.Descrizione));
    }
    // Selecting the first row lets Apri work without a click; with no rows currentRow stays -1 and
    // Apri reports that nothing is selected.
    if (m_griglia->rowCount() > 0)
        m_griglia->selectRow(0);
    return true;
}

void TfrmDocumentiPaziente::ApriDocumento(int IDDocumento)
{
    // Linear search by ID; an ID not in the list does nothing and shows no message.
    for (int r = 0; r < m_griglia->rowCount(); ++r)
        if (m_griglia->item(r, 0)->data(Qt::UserRole).toInt() == IDDocumento) {
            m_griglia->selectRow(r);
            Apri();
            return;
        }
}

void TfrmDocumentiPaziente::Apri()
{
    const int riga = m_griglia->currentRow();
    if (riga < 0) {
        MessaggioDialogo(QStringLiteral("Nessun documento selezionato!"), mtInformazione, mbOK);
        return;
    }
    QString errore;
    // The record is fetched by both the current patient and the ID kept in the selected row.
    const auto d = DatiDocumenti::DocumentoPaziente(DBCartella(), paziente(), m_griglia->item(riga, 0)->data(Qt::UserRole).toInt(),
                                                    &errore);
    if (!LetturaRiuscita(d.has_value(), QStringLiteral("il documento"), errore))
        return;
    const QString file = DatiDocumenti::PercorsoDocumento(paziente(), d->File);
    // An empty path and a missing file give the same error; the message shows the path with native
    // separators.
    if (file.isEmpty() || !QFileInfo::exists(file)) {
        MessaggioDialogo(QStringLiteral("Impossibile trovare il documento ") + QDir::toNativeSeparators(file), mtErrore, mbOK);
        return;
    }
    // On failure the errore text filled by Avvia is shown as it is.
    if (!WordProcessor::Avvia(file, nullptr, &errore))
        MessaggioDialogo(errore, mtErrore, mbOK);
}

TfrmDocumentiPaziente *ApriDocumentiPaziente(int IDDocumento)
{
    // The lambda supplies the form when MostraFiglio needs a new one; a null result skips the
    // refresh and is returned unchanged.
    auto *lista = MostraFiglio<TfrmDocumentiPaziente>([] { return new TfrmDocumentiPaziente; });
    if (lista) {
        lista->Aggiorna();
        // Only positive keys open a document; 0, the default, just shows the list.
        if (IDDocumento > 0)
            lista->ApriDocumento(IDDocumento);
    }
    return lista;
}
