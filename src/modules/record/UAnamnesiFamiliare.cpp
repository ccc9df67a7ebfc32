/*
 * Builds the "Anamnesi Familiare" form. It has a grid of family diseases with a tick column for
 * each relative, a page of the parents' data and a note, all tied to the patient's
 * AnamnesiFamiliare row. The disease rows are kept in their own record set: first the patient's
 * stored rows are read, then a pending row is added for every entry of
 * ListaPatologieAnamnesiFamiliare the patient lacks. Rows whose description is empty are filtered
 * out. A custom header draws the relatives' names rotated in fixed narrow columns. When that list
 * is edited while the form is open, LookupModificata fills in the rows again.
 */
#include "modules/record/UAnamnesiFamiliare.h"

#include "modules/record/DatiCartella.h"

#include "core/UGlobal.h"
#include "data/RecordSetModel.h"
#include "data/UDatiStile.h"
#include "modules/users/TabellePersonalizzate.h"
#include "ui/CampiCollegati.h"
#include "ui/FinestraPrincipale.h"
#include "ui/Griglia.h"
#include "ui/ListaCartella.h"
#include "ui/MessaggioDialogo.h"
#include "ui/PazienteCorrente.h"

#include <QCheckBox>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QLineEdit>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QScreen>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>

namespace {
// The pixel width of every relative column. The header's section size, the fixed section widths
// and the grid's minimum width all use it.
constexpr int LarghezzaParente = 26;

// The relatives' headings written upwards in narrow columns; the first column (the
// disease) keeps its heading as it is.
class IntestazioneVerticale : public QHeaderView
{
public:
    using QHeaderView::QHeaderView;

    QSize sizeHint() const override
    {
        // The header's height is set by the widest relative heading, because those headings are
        // drawn rotated. A 70-pixel-wide heading asks for 82, kept only if it exceeds Qt's own
        // height. Column 0 is not measured.
        QSize s = QHeaderView::sizeHint();
        int alto = 0;
        if (model())
            for (int i = 1; i < model()->columnCount(); ++i)
                alto = qMax(alto, fontMetrics().horizontalAdvance(model()->headerData(i, Qt::Horizontal).toString()));
        s.setHeight(qMax(s.height(), alto + 12));
        return s;
    }

protected:
    // Narrow columns: the grid measures them by their headings.
    QSize sectionSizeFromContents(int sezione) const override
    {
        QSize s = QHeaderView::sectionSizeFromContents(sezione);
        // Any relative column is reported at the fixed width, so sizing by contents never widens
        // it to fit its heading.
        if (sezione > 0)
            s.setWidth(LarghezzaParente);
        return s;
    }

    void paintSection(QPainter *painter, const QRect &rect, int sezione) const override
    {
        if (sezione == 0) {
            QHeaderView::paintSection(painter, rect, sezione);
            return;
        }
        painter->save();
        painter->fillRect(rect, palette().button());
        painter->setPen(palette().mid().color());
        painter->drawLine(rect.topRight(), rect.bottomRight());
        painter->drawLine(rect.bottomLeft(), rect.bottomRight());
        painter->setPen(palette().buttonText().color());
        // The origin moves to the column's centre, offset by half the font ascent so that the
        // rotated text sits centred, and 6 pixels above the bottom. After rotate(-90) the text
        // runs upward from there.
        painter->translate(rect.left() + rect.width() / 2 + fontMetrics().ascent() / 2 - 1, rect.bottom() - 6);
        painter->rotate(-90);
        painter->drawText(0, 0, model()->headerData(sezione, Qt::Horizontal).toString());
        painter->restore();
    }
};
}

TfrmAnamnesiFamiliare::TfrmAnamnesiFamiliare(QWidget *parent)
    : SchedaAnamnesi(QStringLiteral("frmAnamnesiFamiliare"), QStringLiteral("Anamnesi Familiare"), 7, parent),
      m_patologie(new RecordSet(this)), m_griglia(new QTableView)
{
    // A row started here marks both parents as living. The returned row is not used, since the
    // controls reach it through the base class.
    RecordSet *scheda = ApriScheda(QStringLiteral("AnamnesiFamiliare"),
                                   {{QStringLiteral("ViventeP"), true}, {QStringLiteral("ViventeM"), true}});
    Q_UNUSED(scheda);

    // The diseases: one row per entry of the list, the patient's ticks by relative.
    m_patologie->setObjectName(QStringLiteral("TABPatologie"));
    // The diseases are read by patient ID. They are then completed before the filter and the model
    // are set up.
    LetturaRiuscita(DatiCartella::ApriPatologieFamiliari(m_patologie, TPazienteCorrente::Istanza()->IDPaziente()),
                    m_patologie);
    aggiungiPatologieMancanti();
    // Rows of diseases deleted from the list are kept but not shown.
    m_patologie->setFilter([](const RecordSet::Row &r) { return !r.value(QStringLiteral("Descrizione")).toString().isEmpty(); });

    auto *modello = new RecordSetModel(m_patologie, this);
    modello->addColumn(QStringLiteral("Descrizione"), QStringLiteral("Patologia"));
    // There is one check column per relative. Parenti and IntestazioniParenti are indexed
    // together, so they must line up entry by entry.
    for (int i = 0; i < AnamnesiFamiliare::Parenti().size(); ++i)
        modello->addColumn(AnamnesiFamiliare::Parenti().at(i), AnamnesiFamiliare::IntestazioniParenti().at(i),
                           RecordSetModel::Kind::Check);
    m_griglia->setObjectName(QStringLiteral("grPatologie"));
    m_griglia->setHorizontalHeader(new IntestazioneVerticale(Qt::Horizontal, m_griglia));
    PreparaGriglia(m_griglia, modello, {}, true);
    m_griglia->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_griglia->setSelectionMode(QAbstractItemView::SingleSelection);
    QHeaderView *h = m_griglia->horizontalHeader();
    for (int i = 1; i < modello->columnCount(); ++i) {
        h->setSectionResizeMode(i, QHeaderView::Fixed);
        h->resizeSection(i, LarghezzaParente);
    }
    h->setSectionResizeMode(0, QHeaderView::Stretch);
    // The minimum width is 200 pixels for the disease column plus one fixed width per relative.
    // For 8 relatives that is 200 + 26 × 8 = 408.
    m_griglia->setMinimumWidth(200 + LarghezzaParente * (modello->columnCount() - 1));
    m_pagine->addTab(m_griglia, QStringLiteral("Patologie Familiari"));

    // The parents.
    auto *genitori = new QWidget;
    auto *g = new QGridLayout(genitori);
    // The suffix makes each parent's column names. For example, "Peso" + "P" gives PesoP, and the
    // father's box goes in grid column 0.
    const QList<QPair<QString, QString>> chi = {{QStringLiteral("Padre"), QStringLiteral("P")},
                                                {QStringLiteral("Madre"), QStringLiteral("M")}};
    for (int c = 0; c < chi.size(); ++c) {
        const QString &s = chi.at(c).second;
        auto *box = new QGroupBox(chi.at(c).first);
        auto *b = new QGridLayout(box);
        b->addWidget(Spunta(QStringLiteral("Vivente") + s, QStringLiteral("Vivente")), 0, 0, 1, 2);
        AggiungiRiga(b, 1, QStringLiteral("Peso (Kg)"), Numero(QStringLiteral("Peso") + s));
        AggiungiRiga(b, 2, QStringLiteral("Altezza (Cm)"), Numero(QStringLiteral("Altezza") + s));
        AggiungiRiga(b, 3, QStringLiteral("Grado di istruzione"),
                     Lista(QStringLiteral("Id_Grado_istruzione") + s, QStringLiteral("ListaGradoIstruzione")));
        AggiungiRiga(b, 4, QStringLiteral("Gruppo sanguigno"),
                     Lista(QStringLiteral("Id_Gruppo_Sanguigno") + s, QStringLiteral("ListaGruppoSanguigno")));
        AggiungiRiga(b, 5, QStringLiteral("Fattore RH"), Lista(QStringLiteral("Id_Fattore_RH") + s, QStringLiteral("ListaFattoreRH")));
        AggiungiRiga(b, 6, QStringLiteral("Professione"), Testo(QStringLiteral("Professione") + s));
        b->setRowStretch(7, 1);
        g->addWidget(box, 0, c);
    }
    m_pagine->addTab(genitori, QStringLiteral("Genitori"));

    auto *note = new QWidget;
    auto *n = new QVBoxLayout(note);
    n->addWidget(Memo(QStringLiteral("Note")));
    m_pagine->addTab(note, QStringLiteral("Note"));

    // Prepara runs last, with m_patologie, so the disease rows are handled together with the
    // record.
    Prepara({m_patologie});
    const QScreen *schermo = QGuiApplication::primaryScreen();
    // The height is 432 only when the primary screen is exactly 600 pixels high. With any other
    // height, or no screen, it is 459.
    resize(680, schermo && schermo->geometry().height() == 600 ? 432 : 459);
}

void TfrmAnamnesiFamiliare::aggiungiPatologieMancanti()
{
    QString errore;
    const std::optional<QList<int>> patologie = DatiCartella::PatologieFamiliari(&errore);
    // If the list cannot be read, no rows are added and the patient's rows stay as they were read.
    if (!LetturaRiuscita(patologie.has_value(), QStringLiteral("la lista \"ListaPatologieAnamnesiFamiliare\""), errore))
        return;
    QList<int> presenti;
    // The IDs are collected from every row in the set. In LookupModificata the filter is cleared
    // first, so a hidden row counts as present and is not added a second time.
    for (int i = 0; i < m_patologie->count(); ++i)
        presenti << m_patologie->rowAt(i).value(QStringLiteral("IDPatologia")).toInt();
    for (const int id : *patologie) {
        if (presenti.contains(id))
            continue;
        // A new row gets only IDPatologia. It stays pending until the form is written.
        m_patologie->append();
        m_patologie->setValue(QStringLiteral("IDPatologia"), id);
    }
    // Appending leaves the cursor on the last new row, so it goes back to the first row.
    m_patologie->first();
}

void TfrmAnamnesiFamiliare::LookupModificata(const QString &tabella)
{
    // The base class first updates the drop-downs and check lists. The disease rows are redone
    // only when ListaPatologieAnamnesiFamiliare is involved.
    SchedaAnamnesi::LookupModificata(tabella);
    if (!AvvisoTabelle::Riguarda(tabella, QStringLiteral("ListaPatologieAnamnesiFamiliare")))
        return;
    // The lookup cache is cleared so descriptions are read again. The filter is cleared so every
    // row is seen while the missing ones are added. Putting the filter back then hides diseases
    // whose description is now empty.
    m_patologie->clearLookupCache();
    m_patologie->clearFilter();
    aggiungiPatologieMancanti();
    m_patologie->setFilter([](const RecordSet::Row &r) { return !r.value(QStringLiteral("Descrizione")).toString().isEmpty(); });
}

TfrmAnamnesiFamiliare *ApriAnamnesiFamiliare()
{
    // Without a positive current-patient ID the form is not built, and the caller gets nullptr.
    if (TPazienteCorrente::Istanza()->IDPaziente() <= 0) {
        MessaggioDialogo(QStringLiteral("Nessun Paziente Selezionato"), mtAttenzione, mbOK);
        return nullptr;
    }
    return MostraFiglio<TfrmAnamnesiFamiliare>([] { return new TfrmAnamnesiFamiliare; });
}
