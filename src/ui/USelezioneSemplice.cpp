/*
 * Builds the picker in code, then fills it lazily. The first show the program requests runs
 * Aggiorna, and so does each edit of the search box. Aggiorna reruns the lookup with the search
 * pattern followed by the filter's own bound values. The filter becomes a SQL condition once, in
 * the constructor; a bad filter is reported on the first query and then dropped. Seleziona copies
 * key and description from the current row and accepts. SelezionaDaTabella shows the dialog
 * modally and returns those values only when a row was chosen.
 */
#include "ui/USelezioneSemplice.h"

#include "data/RecordSet.h"
#include "data/RecordSetModel.h"
#include "data/SelezioneSemplice.h"
#include "ui/CampiCollegati.h"
#include "ui/Griglia.h"
#include "ui/MessaggioDialogo.h"
#include "ui/UCommonUI.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QTableView>
#include <QVBoxLayout>

TfrmSelezioneSemplice::TfrmSelezioneSemplice(const TImpostazioniSelezione &impostazioni, QWidget *parent)
    : QDialog(parent), m_imp(impostazioni), m_cerca(new QLineEdit), m_griglia(new QTableView),
      m_valori(new RecordSet(this)), m_modello(nullptr)
{
    setObjectName(QStringLiteral("frmSelezioneSemplice"));
    setWindowTitle(m_imp.Didascalia);
    m_cerca->setObjectName(QStringLiteral("edCerca"));
    m_griglia->setObjectName(QStringLiteral("grValori"));
    m_valori->setObjectName(QStringLiteral("qValori"));

    auto *cerca = new QHBoxLayout;
    auto *etichetta = new QLabel(QStringLiteral("Cerca"));
    etichetta->setBuddy(m_cerca);
    cerca->addWidget(etichetta);
    cerca->addWidget(m_cerca, 1);
    auto *seleziona = new QPushButton(QStringLiteral("Seleziona"));
    seleziona->setObjectName(QStringLiteral("btSeleziona"));
    auto *annulla = new QPushButton(QStringLiteral("Annulla"));
    annulla->setObjectName(QStringLiteral("btAnnulla"));
    // Neither button is auto-default, so Enter pressed in the search box triggers neither of them.
    seleziona->setAutoDefault(false);
    annulla->setAutoDefault(false);
    auto *pulsanti = new QHBoxLayout;
    pulsanti->addStretch();
    pulsanti->addWidget(seleziona);
    pulsanti->addWidget(annulla);
    auto *l = new QVBoxLayout(this);
    l->addLayout(cerca);
    l->addWidget(m_griglia, 1);
    l->addLayout(pulsanti);
    // A width of 0 or less falls back to 450 pixels; the height is always 400.
    resize(m_imp.Larghezza > 0 ? m_imp.Larghezza : 450, 400);

    // Only remembered here: a false result is reported in Aggiorna, once the dialog shows.
    m_filtroValido = SelezioneSemplice::FiltroSql(m_imp.Filtro, &m_condizione, &m_valoriFiltro);
    m_modello = new RecordSetModel(m_valori, this);
    m_modello->setReadOnly(true);
    connect(seleziona, &QPushButton::clicked, this, &TfrmSelezioneSemplice::Seleziona);
    connect(annulla, &QPushButton::clicked, this, [this] {
        m_selezionato = false;
        reject();
    });
    // Every edit reruns the query, including a text set through Cerca() before the dialog is
    // shown.
    connect(m_cerca, &QLineEdit::textChanged, this, &TfrmSelezioneSemplice::Aggiorna);
}

void TfrmSelezioneSemplice::Aggiorna()
{
    // The bad filter is reported once; from then on the query runs with no condition, so it
    // doesn't fail on every keystroke.
    if (!m_filtroValido) {
        MessaggioDialogo(QStringLiteral("Filtro non valido: ") + m_imp.Filtro, mtErrore, mbOK);
        m_filtroValido = true;   // said once
        m_condizione.clear();
        m_valoriFiltro.clear();
    }
    // The search pattern is bound first and the filter's values after it, so their order must
    // match the placeholders in the built SQL.
    QVariantList valori{SelezioneSemplice::Modello(m_cerca->text(), m_imp.Contiene)};
    valori += m_valoriFiltro;
    const QString sql = SelezioneSemplice::Sql(m_imp.Connessione, m_imp.Tabella, m_imp.CampoDescrizione, m_condizione,
                                                  m_imp.CampoOrdine);
    const bool letto = m_valori->open(m_imp.Connessione, sql, valori);
    if (!letto) {
        LetturaRiuscita(false, m_valori);
        return;
    }
    // Once: an open record set already answers its fields as columns.
    if (!m_grigliaPronta) {
        // Columns are added only after a successful open, so a failed first read leaves the grid
        // unprepared and the next query tries again.
        m_grigliaPronta = true;
        m_modello->addColumn(m_imp.CampoDescrizione, m_imp.DidascaliaDescrizione);
        if (!m_imp.CampoSecondo.isEmpty())
            m_modello->addColumn(m_imp.CampoSecondo, m_imp.DidascaliaSecondo);
        PreparaGriglia(m_griglia, m_modello, [this] { Seleziona(); });
        AdattaColonne(m_griglia);
    }
    // The first time, the row the caller names.
    if (!m_imp.ValoreIniziale.isEmpty()) {
        // Cleared after the first attempt, found or not, so later searches don't jump back to this
        // key.
        m_valori->locate(m_imp.CampoChiave, m_imp.ValoreIniziale, RecordSet::CaseInsensitive);
        m_imp.ValoreIniziale.clear();
    }
}

void TfrmSelezioneSemplice::Seleziona()
{
    // An empty result, or no current row, shows the settings' message and keeps the dialog open.
    if (!m_valori->hasCurrent()) {
        MessaggioDialogo(m_imp.NessunaSelezione, mtAttenzione, mbOK);
        return;
    }
    m_chiave = m_valori->value(m_imp.CampoChiave).toString();
    m_descrizione = m_valori->value(m_imp.CampoDescrizione).toString();
    m_selezionato = true;
    accept();
}

void TfrmSelezioneSemplice::showEvent(QShowEvent *e)
{
    QDialog::showEvent(e);
    // Skips shows that come from the window system, and runs only while no read has succeeded, so
    // a failed first open is retried on the next show.
    if (!e->spontaneous() && !m_valori->isOpen())
        Aggiorna();
}

bool SelezionaDaTabella(const TImpostazioniSelezione &impostazioni, QString *chiave, QString *descrizione, QWidget *parent)
{
    // The record set and model are children of this stack dialog and go with it on return.
    TfrmSelezioneSemplice f(impostazioni, parent);
    CentraForm(&f);
    f.exec();
    // Any close other than through Seleziona, including Annulla or the window's close button,
    // leaves the flag false.
    if (!f.Selezionato())
        return false;
    // Either pointer may be null; the matching value is then not returned.
    if (chiave)
        *chiave = f.Chiave();
    if (descrizione)
        *descrizione = f.Descrizione();
    return true;
}
