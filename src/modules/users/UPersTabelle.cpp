/*
 * Shows the catalogue of lookup tables in a list and the entries of the selected table in a
 * read-only grid. Selecting a list row makes SelezionaTabella build a new RecordSet and
 * RecordSetModel for that table, replacing and deleting the previous pair. Nuovo and Modifica open
 * TfrmModificaPersTabelle on that same record set; Elimina deletes the current entry after a usage
 * check and a confirmation. SelezionaTabella sets m_selezionata and m_valori together, and
 * TabellaSelezionata, the editors and the deletion rely on both describing the same table.
 */
#include "modules/users/UPersTabelle.h"

#include "core/UGlobal.h"
#include "data/RecordSet.h"
#include "data/RecordSetModel.h"
#include "data/UDatiStile.h"
#include "modules/users/UModificaPersTabelle.h"
#include "ui/Aiuto.h"
#include "ui/CampiCollegati.h"
#include "ui/Griglia.h"
#include "ui/MessaggioDialogo.h"
#include "ui/UCommonUI.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QStyle>
#include <QTableView>
#include <QVBoxLayout>

namespace {
// Name of the calculated column that shows an amount field as text: a field named X gets the
// column "TestoX".
QString campoImporto(const QString &campo) { return QStringLiteral("Testo") + campo; }
}

TfrmPersTabelle::TfrmPersTabelle(QWidget *parent)
    : QDialog(parent), m_catalogo(TabellePersonalizzate::Catalogo(EdizioneOrlanda())), m_lista(new QListWidget),
      m_griglia(new QTableView), m_valori(nullptr)
{
    setObjectName(QStringLiteral("frmPersTabelle"));
    setWindowTitle(QStringLiteral("Personalizzazione Tabelle"));
    Aiuto::ImpostaArgomento(this, 48);

    m_lista->setObjectName(QStringLiteral("lbTabelle"));
    m_griglia->setObjectName(QStringLiteral("grValori"));
    auto *titolo = new QLabel(QStringLiteral("Tabelle"));
    auto *sinistra = new QVBoxLayout;
    sinistra->addWidget(titolo);
    sinistra->addWidget(m_lista);

    // Every button is parented to the dialog with auto-default off, so none becomes the default
    // when it takes focus.
    auto pulsante = [this](const char *nome, const QString &testo, const QString &suggerimento) {
        auto *b = new QPushButton(testo, this);
        b->setObjectName(QString::fromLatin1(nome));
        b->setToolTip(suggerimento);
        b->setAutoDefault(false);
        return b;
    };
    QPushButton *nuovo = pulsante("btNuovo", QStringLiteral("Nuovo"), QStringLiteral("Nuova voce"));
    QPushButton *modifica = pulsante("btModifica", QStringLiteral("Modifica"), QStringLiteral("Modifica la voce"));
    QPushButton *elimina = pulsante("btElimina", QStringLiteral("Elimina"), QStringLiteral("Elimina la voce"));
    QPushButton *chiudi = pulsante("btChiudi", QStringLiteral("Chiudi"), QString());
    auto *pulsanti = new QHBoxLayout;
    pulsanti->addWidget(nuovo);
    pulsanti->addWidget(modifica);
    pulsanti->addWidget(elimina);
    pulsanti->addStretch();
    pulsanti->addWidget(chiudi);
    auto *destra = new QVBoxLayout;
    destra->addLayout(pulsanti);
    destra->addWidget(m_griglia);
    auto *principale = new QHBoxLayout(this);
    // The list takes one part of the width and the buttons and grid three parts.
    principale->addLayout(sinistra, 1);
    principale->addLayout(destra, 3);
    resize(760, 480);

    connect(nuovo, &QPushButton::clicked, this, &TfrmPersTabelle::Nuovo);
    connect(modifica, &QPushButton::clicked, this, &TfrmPersTabelle::Modifica);
    connect(elimina, &QPushButton::clicked, this, &TfrmPersTabelle::Elimina);
    connect(chiudi, &QPushButton::clicked, this, &QDialog::accept);

    // larghezza ends as the widest caption in the list's own font.
    int larghezza = 0;
    for (const TInfoTabella &t : m_catalogo) {
        m_lista->addItem(t.Didascalia);
        larghezza = qMax(larghezza, m_lista->fontMetrics().horizontalAdvance(t.Didascalia));
    }
    // Every caption in full, beside the scroll bar.
    m_lista->setMinimumWidth(larghezza + 2 * m_lista->frameWidth() + 12
                             + m_lista->style()->pixelMetric(QStyle::PM_ScrollBarExtent));
    // Connected before setCurrentRow(0), so selecting the first row fills the grid during
    // construction; with an empty catalogue no table is loaded and m_valori stays null.
    connect(m_lista, &QListWidget::currentRowChanged, this, &TfrmPersTabelle::SelezionaTabella);
    m_lista->setCurrentRow(0);
}

TfrmPersTabelle::~TfrmPersTabelle() = default;

const TInfoTabella *TfrmPersTabelle::TabellaSelezionata() const
{
    // Out of range gives null, including -1 before any table has been selected.
    return m_selezionata >= 0 && m_selezionata < m_catalogo.size() ? &m_catalogo.at(m_selezionata) : nullptr;
}

void TfrmPersTabelle::SelezionaTabella(int indice)
{
    if (indice < 0 || indice >= m_catalogo.size())
        return;
    // A direct call with an index other than the list's row only moves the list; the signal calls
    // back in, and the work is done once, on that second call.
    if (m_lista->currentRow() != indice) {
        m_lista->setCurrentRow(indice);   // comes back here
        return;
    }
    m_selezionata = indice;
    const TInfoTabella &t = m_catalogo.at(indice);

    // A record set of its own for each table: its columns and calculated fields are the table's.
    RecordSet *vecchio = m_valori;
    RecordSetModel *vecchioModello = m_modello;
    m_valori = new RecordSet(this);
    m_valori->setObjectName(QStringLiteral("TabValori"));
    // A failed opening is reported, but the new record set is still installed and the grid is
    // still built on it.
    LetturaRiuscita(TabellePersonalizzate::ApriValoriTabella(m_valori, t), m_valori);
    const QString campoFiltro = t.CampoFiltro();
    if (!campoFiltro.isEmpty()) {
        const QString valore = t.ValoreFiltro();
        // The filter compares as strings, so a stored integer 3 matches the filter value "3".
        m_valori->setFilter([campoFiltro, valore](const RecordSet::Row &r) { return r.value(campoFiltro).toString() == valore; });
        bool numero = false;
        // Example: the value "3" gives the integer 3 as default, while a non-numeric value stays a
        // string.
        const qlonglong n = valore.toLongLong(&numero);
        // A new entry belongs to the list it is added to (a new allergen gets its category).
        m_valori->setDefaultValue(campoFiltro, numero ? QVariant(n) : QVariant(valore));
    }
    m_modello = new RecordSetModel(m_valori, this);
    m_modello->setReadOnly(true);
    for (const TInfoCampo &c : t.Campi) {
        if (c.TipoCampo == TInfoCampo::Tipo::Importo) {
            const QString nome = c.NomeCampo;
            // An amount is shown through a calculated text column rather than its raw stored
            // value.
            m_valori->addCalculatedField(campoImporto(nome), [nome](const RecordSet::Row &r) {
                return QVariant(TabellePersonalizzate::TestoImporto(r.value(nome)));
            });
            m_modello->addColumn(campoImporto(nome), c.Didascalia);
        } else {
            m_modello->addColumn(c.NomeCampo, c.Didascalia,
                                 c.CheckBox() ? RecordSetModel::Kind::Check : RecordSetModel::Kind::Text);
        }
    }
    // The callback given to the grid opens the editor on the current entry, as the Modifica button
    // does.
    PreparaGriglia(m_griglia, m_modello, [this] { Modifica(); });
    m_griglia->setSortingEnabled(false);
    m_griglia->verticalHeader()->setDefaultSectionSize(qMax(18, m_griglia->fontMetrics().height() + 4));
    AdattaColonne(m_griglia);
    // Starts at 1: the first column keeps the width AdattaColonne gave it. Column i is field i
    // because one column was added per field, in order.
    for (int i = 1; i < t.NumeroCampi(); ++i)
        if (const int minima = t.Campi.at(i).LarghezzaMinimaGriglia; minima > 0 && m_griglia->columnWidth(i) < minima)
            m_griglia->setColumnWidth(i, minima);
    // The grid opens on the first entry, so Modifica and Elimina have a current row when the table
    // is not empty.
    m_valori->first();
    delete vecchioModello;
    delete vecchio;
}

void TfrmPersTabelle::Nuovo() { apriEditor(false); }

void TfrmPersTabelle::Modifica()
{
    // Also covers an empty or filtered-out table, and the case where no table was ever loaded.
    if (!m_valori || !m_valori->hasCurrent()) {
        MessaggioDialogo(QStringLiteral("Nessun dato selezionato!"), mtInformazione, mbOK);
        return;
    }
    apriEditor(true);
}

void TfrmPersTabelle::apriEditor(bool modifica)
{
    const TInfoTabella *t = TabellaSelezionata();
    if (!t || !m_valori)
        return;
    // The editor works directly on m_valori, so whatever it writes is already in the grid's data
    // when exec returns.
    TfrmModificaPersTabelle editor(*t, m_valori, modifica, this);
    CentraForm(&editor);
    editor.exec();
    // Only a confirmed edit notifies the open forms; a cancelled one does not.
    if (editor.Confermato())
        AvvisoTabelle::Modificata(t->NomeTabella);
}

void TfrmPersTabelle::Elimina()
{
    const TInfoTabella *t = TabellaSelezionata();
    if (!t || !m_valori || !m_valori->hasCurrent())
        return;
    // An entry that records still name is kept: deleting it would change what they say.
    QString errore;
    // Usage is counted by the entry's key value; a negative count means the check itself failed,
    // which stops the deletion.
    const int utilizzi = TabellePersonalizzate::Utilizzi(DBCartella(), *t, m_valori->value(t->CampoChiave), &errore);
    if (utilizzi < 0) {
        MessaggioDialogo(QStringLiteral("Impossibile controllare l'uso della voce: ") + errore, mtErrore, mbOK);
        return;
    }
    if (utilizzi > 0) {
        MessaggioDialogo(TabellePersonalizzate::MessaggioVoceInUso(utilizzi), mtAttenzione, mbOK);
        return;
    }
    if (MessaggioDialogo(QStringLiteral("Attenzione. L'eliminazione di una voce può causare una perdita di dati in altre "
                                        "sezioni del programma che fanno riferimento a questa tabella. Eliminare la voce "
                                        "selezionata ?"),
                         mtConferma, mbYesNo)
        != mrYes)
        return;
    // The deletion is committed at once; when the commit fails, discard is called so the failed
    // deletion does not stay pending in the record set.
    m_valori->deleteCurrent();
    if (!m_valori->commit()) {
        MessaggioDialogo(QStringLiteral("Impossibile eliminare la voce: ") + m_valori->lastError(), mtErrore, mbOK);
        m_valori->discard();
        return;
    }
    // Reached only after a successful commit.
    AvvisoTabelle::Modificata(t->NomeTabella);
}

void ApriPersTabelle(QWidget *parent)
{
    // The dialog lives on the stack and is destroyed when exec returns.
    TfrmPersTabelle f(parent);
    CentraForm(&f);
    f.exec();
}
