/*
 * Shows one product's catalogue record in a read-only dialog that is built in one pass during
 * construction. carica loads the lookup tables and the product's record, then fills six tab pages
 * through the campo and tabella helpers, registering each line edit in m_campi by label so that
 * Campo can read it back. Every catalogue read goes through letto, which turns a failed optional
 * into an empty value and has nonLetto report only the first failure. A page is hidden only when
 * its read succeeded and found nothing. The regional and doping pages refill their fields later
 * from list and combo selections, through mostraRegione and mostraDoping.
 */
#include "modules/drugs/UDettaglioFarmaco.h"

#include "core/UCommon.h"
#include "data/UDatiStile.h"
#include "ui/CampiCollegati.h"
#include "ui/UCommonUI.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QTextBrowser>
#include <QVBoxLayout>

namespace {
// Builds an empty, read-only table with one column per title, no row header, whole-row selection
// and a stretched last column; the object name lets the table be found by name.
QTableWidget *tabella(const QStringList &titoli, const QString &nome)
{
    auto *t = new QTableWidget(0, int(titoli.size()));
    t->setObjectName(nome);
    t->setHorizontalHeaderLabels(titoli);
    t->verticalHeader()->hide();
    t->setEditTriggers(QAbstractItemView::NoEditTriggers);
    t->setSelectionBehavior(QAbstractItemView::SelectRows);
    t->horizontalHeader()->setStretchLastSection(true);
    return t;
}
// Appends one row at the bottom and places the values in columns from the left, in order; an empty
// list adds an empty row.
void riga(QTableWidget *t, const QStringList &valori)
{
    const int r = t->rowCount();
    t->insertRow(r);
    for (int c = 0; c < valori.size(); ++c)
        t->setItem(r, c, new QTableWidgetItem(valori.at(c)));
}
}

// The form is fully filled before the constructor returns, because carica runs here; db is kept
// for the later regional reads, and idMedico only serves to find the doctor's region when the
// regional page is first opened.
TfrmDettaglioFarmaco::TfrmDettaglioFarmaco(QSqlDatabase db, qint64 codiceProdotto, int idMedico, QWidget *parent)
    : QDialog(parent), m_db(db), m_codice(codiceProdotto), m_idMedico(idMedico)
{
    setObjectName(QStringLiteral("frmDettaglioFarmaco"));
    setWindowTitle(QStringLiteral("Dettaglio Farmaco"));
    auto *layout = new QVBoxLayout(this);
    m_pagine = new QTabWidget;
    m_pagine->setObjectName(QStringLiteral("pcDettaglio"));
    layout->addWidget(m_pagine);
    m_fonte = new QLabel;
    m_fonte->setObjectName(QStringLiteral("lbFonte"));
    m_fonte->setWordWrap(true);
    layout->addWidget(m_fonte);
    auto *pulsanti = new QDialogButtonBox;
    QPushButton *chiudi = pulsanti->addButton(QStringLiteral("Chiudi"), QDialogButtonBox::RejectRole);
    chiudi->setObjectName(QStringLiteral("btChiudi"));
    connect(pulsanti, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(pulsanti);
    resize(800, 680);
    carica();
}

// The cursor goes to position 0 so that long values show from their start. The line edit is
// recorded under its label; a second field with the same label would replace the first in m_campi,
// and Campo would then return only the later one.
QLineEdit *TfrmDettaglioFarmaco::campo(QFormLayout *form, const QString &etichetta, const QString &valore)
{
    auto *e = new QLineEdit(valore);
    e->setReadOnly(true);
    e->setCursorPosition(0);
    form->addRow(etichetta, e);
    m_campi.insert(etichetta, e);
    return e;
}

// Returns an empty string both for an empty field and for a label that has no field; regional and
// doping fields are registered with the "Regionale/" and "Doping/" prefixes.
QString TfrmDettaglioFarmaco::Campo(const QString &etichetta) const
{
    const QLineEdit *e = m_campi.value(etichetta);
    return e ? e->text() : QString();
}

// Uses the first tab whose text equals the title exactly; a title with no tab counts as not
// visible.
bool TfrmDettaglioFarmaco::PaginaVisibile(const QString &titolo) const
{
    for (int i = 0; i < m_pagine->count(); ++i)
        if (m_pagine->tabText(i) == titolo)
            return m_pagine->isTabVisible(i);
    return false;
}

void TfrmDettaglioFarmaco::nonLetto(const QString &cosa, const QString &errore)
{
    // The first read that fails is said; the ones after it mostly fail for the same reason.
    if (!m_letturaFallita)
        LetturaRiuscita(false, cosa, errore);
    m_letturaFallita = true;
}

// On failure the error goes to nonLetto and a default-constructed T comes back, so callers fill
// empty fields, tables or an empty map without testing the optional themselves.
template <class T>
T TfrmDettaglioFarmaco::letto(std::optional<T> valore, const QString &cosa, const QString &errore)
{
    if (!valore)
        nonLetto(cosa, errore);
    return valore ? *std::move(valore) : T();
}

void TfrmDettaglioFarmaco::carica()
{
    using namespace CatalogoFarmaci;
    // One error string serves every read in this method; letto hands it on right after the read
    // that could have set it.
    QString errore;
    if (!m_tabelle.Carica(m_db, &errore))
        nonLetto(QStringLiteral("le tabelle del catalogo dei farmaci"), errore);
    // If the record cannot be read, f stays empty, so every v(...) below yields an empty string
    // and the pages still build with blank fields.
    const QVariantMap f = letto(InfoFarmaco(m_db, m_codice, &errore), QStringLiteral("i dati del farmaco"), errore);
    auto v = [&](const char *c) { return f.value(QLatin1String(c)).toString(); };
    auto dec = [&](const char *c, int indice) { return DescrizioneDaTabella(m_tabelle, v(c), indice); };
    // A null price column gives an empty field rather than a zero amount; any other value goes to
    // FormattaEuro as a whole number.
    auto prezzo = [&](const char *c) {
        const QVariant p = f.value(QLatin1String(c));
        return p.isNull() ? QString() : FormattaEuro(p.toLongLong());
    };

    // 1. Main characteristics.
    auto *p1 = new QWidget;
    p1->setObjectName(QStringLiteral("tsPrincipali"));
    auto *v1 = new QVBoxLayout(p1);
    auto *nome = new QLabel(FormattaNomeFarmaco(v("Descrizione")));
    nome->setObjectName(QStringLiteral("lbFarmaco"));
    QFont grassetto = nome->font();
    grassetto.setBold(true);
    grassetto.setPointSizeF(grassetto.pointSizeF() * 1.2);
    nome->setFont(grassetto);
    nome->setWordWrap(true);
    v1->addWidget(nome);
    auto *f1 = new QFormLayout;
    v1->addLayout(f1);
    // The AIC code is shown only when a record was read, so a failed read leaves it blank.
    campo(f1, QStringLiteral("Codice AIC"), f.isEmpty() ? QString() : CodiceAIC(m_codice));
    campo(f1, QStringLiteral("Principio Attivo"), v("PA"));
    campo(f1, QStringLiteral("Classe"), v("Classe"));
    campo(f1, QStringLiteral("Prezzo"), prezzo("Prezzo"));
    campo(f1, QStringLiteral("Prezzo max di rimborso"), prezzo("PrezzodiRimborsoMax"));
    campo(f1, QStringLiteral("Regime SSN"), dec("RegimeSSN", 0));
    campo(f1, QStringLiteral("Prescrivibilità"), dec("Prescrivibilita", 1));
    campo(f1, QStringLiteral("Obbligatorietà"), dec("ObbligatorietaProdotto", 6));
    campo(f1, QStringLiteral("Ricetta"), dec("TipoRicetta", 2));
    QString nota = dec("NotePrescrizione", 3);
    if (!nota.isEmpty()) {
        // The number, then what the note covers ("Nota 04: " is not said twice).
        if (const TabelleFarmadati::Voce *t = m_tabelle.Trova(QStringLiteral("28"), v("NotePrescrizione"))) {
            QString estesa = t->DescrizioneEstesa;
            // Strips a leading "Nota ...:" label from the extended text: for "Nota 04: some text"
            // only "some text" remains, and the field becomes the decoded note, " - ", and that
            // text.
            if (estesa.startsWith(QLatin1String("Nota"), Qt::CaseInsensitive) && estesa.contains(QLatin1Char(':')))
                estesa = estesa.mid(estesa.indexOf(QLatin1Char(':')) + 1).trimmed();
            // An extended text that is empty, or that was only the label, leaves the decoded note
            // alone.
            if (!estesa.isEmpty())
                nota += QStringLiteral(" - ") + estesa;
        }
    }
    campo(f1, QStringLiteral("Nota AIFA"), nota);
    campo(f1, QStringLiteral("Tipo prodotto"), dec("TipoProdotto", 4));
    campo(f1, QStringLiteral("Forma farmaceutica"), dec("Forma", 7));
    auto *atc = tabella({QStringLiteral("Codice"), QStringLiteral("Descrizione")}, QStringLiteral("gridATC"));
    // The ATC hierarchy is read for the ATCGMP code, and each node becomes one row of code and
    // description.
    for (const NodoATC &n : letto(GerarchiaATC(m_db, v("ATCGMP"), &errore), QStringLiteral("la classe ATC del farmaco"), errore))
        riga(atc, {n.Codice, n.Descrizione});
    atc->resizeColumnToContents(0);
    atc->resizeRowsToContents();
    atc->setMinimumHeight(150);
    f1->addRow(QStringLiteral("Classe ATC / GMP"), atc);
    m_pagine->addTab(p1, QStringLiteral("Caratterstiche Principali"));

    // 2. Other data.
    auto *p2 = new QWidget;
    p2->setObjectName(QStringLiteral("tsAltriDati"));
    auto *f2 = new QFormLayout(p2);
    campo(f2, QStringLiteral("Temperatura di conservazione"), dec("TemperaturaConservazione", 10));
    campo(f2, QStringLiteral("Ditta produttrice"), v("RagioneSociale"));
    campo(f2, QStringLiteral("Caratteristica"), dec("CaratteristicaProdotto", 5));
    campo(f2, QStringLiteral("Contenitore"), dec("Contenitore", 5));
    // Maps the single-letter code: "S" to SI, "N" to NO, "H" to Ospedaliero; any other value,
    // including an empty one, leaves the field blank.
    const QString inCommercio = v("InCommercio");
    campo(f2, QStringLiteral("In commercio"), inCommercio == QLatin1String("S")   ? QStringLiteral("SI")
                                              : inCommercio == QLatin1String("N") ? QStringLiteral("NO")
                                              : inCommercio == QLatin1String("H") ? QStringLiteral("Ospedaliero")
                                                                                  : QString());
    campo(f2, QStringLiteral("Stupefacenti"), dec("TabellaStupefacenti", 9));
    campo(f2, QStringLiteral("Particolare"), dec("Particolare", 11));
    // An empty or unparseable date gives an invalid QDate, and so an empty field rather than a
    // wrong date.
    const QDate ritiro = DaISO(v("DataRitiroProdotto"));
    campo(f2, QStringLiteral("Data ritiro"), ritiro.isValid() ? ritiro.toString(QStringLiteral("dd/MM/yyyy")) : QString());
    campo(f2, QStringLiteral("Motivo del ritiro"), dec("MotivoRitiroProdotto", 12));
    campo(f2, QStringLiteral("Prodotto sostituito da"), FormattaNomeFarmaco(v("SostituitoDa")));
    campo(f2, QStringLiteral("Sostituisce prodotto"), FormattaNomeFarmaco(v("Sostituisce")));
    auto *notaGenerica = new QTextBrowser;
    notaGenerica->setObjectName(QStringLiteral("mmNotaGenerica"));
    // The generic note is looked up by the "BD" key and the formatted AIC code, not by the numeric
    // code.
    notaGenerica->setPlainText(
        letto(NotaGenerica(m_db, QStringLiteral("BD"), CodiceAIC(m_codice), &errore), QStringLiteral("la nota generica del farmaco"),
              errore));
    notaGenerica->setMaximumHeight(90);
    f2->addRow(QStringLiteral("Nota generica"), notaGenerica);
    auto *ddd = tabella({QStringLiteral("U.M."), QStringLiteral("Dose"), QStringLiteral("Via di somministrazione"), QStringLiteral("Note")},
                        QStringLiteral("gridDDD"));
    for (const DoseGiornaliera &d :
         letto(DosiGiornaliere(m_db, m_tabelle, v("ATCGMP"), &errore), QStringLiteral("le dosi giornaliere del farmaco"), errore))
        riga(ddd, {d.UM, d.Dose, d.Via, d.Note});
    f2->addRow(QStringLiteral("Dedined daily dose"), ddd);
    campo(f2, QStringLiteral("PAO"),
          letto(PeriodoDopoApertura(m_db, m_tabelle, m_codice, &errore), QStringLiteral("il periodo dopo l'apertura"), errore));
    m_pagine->addTab(p2, QStringLiteral("Altri Dati"));

    // 3. Regional data.
    auto *p3 = new QWidget;
    p3->setObjectName(QStringLiteral("tsDatiRegionali"));
    auto *h3 = new QHBoxLayout(p3);
    m_regioni = new QListWidget;
    m_regioni->setObjectName(QStringLiteral("lbRegioni"));
    m_regioni->setMaximumWidth(220);
    h3->addWidget(m_regioni);
    auto *f3 = new QFormLayout;
    h3->addLayout(f3);
    // The regional fields start empty and are keyed "Regionale/" plus the label, the keys
    // mostraRegione fills. The labels here and there must match exactly, or values are dropped
    // without notice.
    for (const char *e : {"Entrata in Vigore", "Classe", "Regime SSN", "Prescrivibilità", "Ricetta", "Nota AIFA", "Prezzo",
                          "Particolarità"}) {
        auto *c = new QLineEdit;
        c->setReadOnly(true);
        f3->addRow(QString::fromUtf8(e), c);
        m_campi.insert(QStringLiteral("Regionale/") + QString::fromUtf8(e), c);
    }
    // A page whose read failed stays in sight: a hidden page means the catalogue has nothing.
    const auto regioni = RegioniConDati(m_db, m_codice, &errore);
    // Each region's code goes into m_codiciRegioni at the same position as its name in the list,
    // so a list row indexes its code directly.
    for (const auto &[codice, nome] : letto(regioni, QStringLiteral("i dati regionali del farmaco"), errore)) {
        m_codiciRegioni << codice;
        m_regioni->addItem(nome);
    }
    // Connected after the list is filled, so filling it triggers no read.
    connect(m_regioni, &QListWidget::currentRowChanged, this, &TfrmDettaglioFarmaco::mostraRegione);
    const int iRegionale = m_pagine->addTab(p3, QStringLiteral("Dati regionali"));
    m_pagine->setTabVisible(iRegionale, !regioni || !m_codiciRegioni.isEmpty());
    // Only on the first switch to the regional page does this select the doctor's region.
    // m_regioneScelta is set before the read, so a failed read is not retried on later switches. A
    // region missing from the list, or a failed read (value 0), falls back to the first row. The
    // region comes from DBCartella(), and its outcome goes to LetturaRiuscita directly, so it is
    // reported even after an earlier failure.
    connect(m_pagine, &QTabWidget::currentChanged, this, [this, iRegionale](int i) {
        if (i != iRegionale || m_regioneScelta)
            return;
        m_regioneScelta = true;
        // The logged-in doctor's contract region comes first.
        QString errore;
        const std::optional<int> regione = CatalogoFarmaci::RegioneMedico(DBCartella(), m_idMedico, &errore);
        LetturaRiuscita(regione.has_value(), QStringLiteral("la regione del medico"), errore);
        const int r = int(m_codiciRegioni.indexOf(regione.value_or(0)));
        // Selecting the row emits currentRowChanged, which fills the fields through mostraRegione.
        m_regioni->setCurrentRow(r >= 0 ? r : 0);
    });

    // 4. Interactions.
    auto *p4 = new QWidget;
    p4->setObjectName(QStringLiteral("tsInterazioni"));
    auto *h4 = new QHBoxLayout(p4);
    auto *principi = new QListWidget;
    principi->setObjectName(QStringLiteral("lbInterazioni"));
    principi->setMaximumWidth(240);
    auto *testoInterazione = new QTextBrowser;
    testoInterazione->setObjectName(QStringLiteral("mmInterazione"));
    h4->addWidget(principi);
    h4->addWidget(testoInterazione);
    // Interactions are keyed by the record's PrincipioAttivo column; a missing column reads as 0.
    const auto lette = Interazioni(m_db, f.value(QStringLiteral("PrincipioAttivo")).toInt(), &errore);
    const QList<Interazione> interazioni = letto(lette, QStringLiteral("le interazioni del farmaco"), errore);
    for (const Interazione &i : interazioni)
        principi->addItem(i.Nome);
    // The lambda holds its own copy of the list, so it keeps working after carica returns; a row
    // outside the list clears the text.
    connect(principi, &QListWidget::currentRowChanged, this, [testoInterazione, interazioni](int r) {
        testoInterazione->setPlainText(r >= 0 && r < interazioni.size() ? interazioni.at(r).Testo : QString());
    });
    // Interactions that could not be read are never taken for none.
    if (!lette)
        testoInterazione->setPlainText(QStringLiteral("Impossibile leggere le interazioni del farmaco: ") + errore);
    m_pagine->setTabVisible(m_pagine->addTab(p4, QStringLiteral("Interazioni")), !lette || !interazioni.isEmpty());

    // 5. Leaflet and composition.
    auto *p5 = new QWidget;
    p5->setObjectName(QStringLiteral("tsMonografia"));
    auto *v5 = new QVBoxLayout(p5);
    auto *foglietto = new QTextBrowser;
    foglietto->setObjectName(QStringLiteral("reMonografia"));
    const auto monografia = Monografia(m_db, m_codice, &errore);
    foglietto->setHtml(letto(monografia, QStringLiteral("la monografia del farmaco"), errore));
    // The leaflet is rendered as HTML and gets three times the stretch of the composition table
    // below it.
    v5->addWidget(foglietto, 3);
    auto *composizione = tabella({QStringLiteral("Principio Attivo"), QStringLiteral("Capacità"), QStringLiteral("Grammatura"),
                                  QStringLiteral("Perc."), QStringLiteral("Forma Farmaceutica")},
                                 QStringLiteral("gridComposizione"));
    // Composition rows are read with the product's Forma code and the decoding tables.
    for (const Composizione &c :
         letto(Composizioni(m_db, m_tabelle, m_codice, v("Forma"), &errore), QStringLiteral("la composizione del farmaco"), errore))
        riga(composizione, {c.Principio, c.Capacita, c.Grammatura, c.Percentuale, c.Forma});
    v5->addWidget(composizione, 1);
    m_pagine->setTabVisible(m_pagine->addTab(p5, QStringLiteral("Monografia")), !monografia || !monografia->isEmpty());

    // 6. Doping.
    auto *p6 = new QWidget;
    p6->setObjectName(QStringLiteral("tsDoping"));
    auto *f6 = new QFormLayout(p6);
    m_cbDoping = new QComboBox;
    m_cbDoping->setObjectName(QStringLiteral("cbDoping"));
    f6->addRow(QStringLiteral("Misura"), m_cbDoping);
    for (const char *e : {"Fonte", "Rif.", "Classe 1", "Nota 1", "Classe 2", "Nota 2", "Classe 3", "Nota 3"}) {
        auto *c = new QLineEdit;
        c->setReadOnly(true);
        f6->addRow(QString::fromUtf8(e), c);
        m_campi.insert(QStringLiteral("Doping/") + QString::fromUtf8(e), c);
    }
    const auto doping = Doping(m_db, m_tabelle, m_codice, &errore);
    // The measures are kept in m_doping because mostraDoping reads them again on each combo
    // change.
    m_doping = letto(doping, QStringLiteral("le misure antidoping del farmaco"), errore);
    for (const MisuraDoping &m : std::as_const(m_doping))
        m_cbDoping->addItem(m.Etichetta);
    connect(m_cbDoping, &QComboBox::currentIndexChanged, this, &TfrmDettaglioFarmaco::mostraDoping);
    // Adding the first item to the empty combo already made item 0 current before the connection
    // existed, so the first measure is shown by calling mostraDoping directly.
    if (!m_doping.isEmpty())
        mostraDoping(0);
    m_pagine->setTabVisible(m_pagine->addTab(p6, QStringLiteral("Doping")), !doping || !m_doping.isEmpty());

    m_pagine->setCurrentIndex(0);
    // The source line is hidden when it is empty, including when its read failed.
    m_fonte->setText(letto(Fonte(m_db, m_codice, &errore), QStringLiteral("la fonte dei dati del farmaco"), errore));
    m_fonte->setVisible(!m_fonte->text().isEmpty());
}

// Centering happens only on the first show, when the dialog has its final size; later shows keep
// the position the user left it in.
void TfrmDettaglioFarmaco::showEvent(QShowEvent *e)
{
    QDialog::showEvent(e);
    if (!m_caricato) {
        m_caricato = true;
        CentraForm(this);
    }
}

// With an index out of range or a failed read, d stays default, so all eight regional fields are
// cleared instead of keeping the previous region's values; a good read is decoded with the tables
// loaded in carica.
void TfrmDettaglioFarmaco::mostraRegione(int indice)
{
    CatalogoFarmaci::DatiRegionali d;
    if (indice >= 0 && indice < m_codiciRegioni.size()) {
        QString errore;
        const std::optional<QString> testo = CatalogoFarmaci::TestoDR(m_db, m_codice, m_codiciRegioni.at(indice), &errore);
        // Unlike letto, this reports every failure, not only the first.
        if (LetturaRiuscita(testo.has_value(), QStringLiteral("i dati regionali del farmaco"), errore))
            d = CatalogoFarmaci::DecodificaDR(*testo, m_tabelle);
    }
    const QList<QPair<const char *, QString>> valori = {
        {"Entrata in Vigore", d.EntrataInVigore}, {"Classe", d.Classe}, {"Regime SSN", d.RegimeSSN},
        {"Prescrivibilità", d.Prescrivibilita}, {"Ricetta", d.Ricetta}, {"Nota AIFA", d.NotaAIFA},
        {"Prezzo", d.Prezzo}, {"Particolarità", d.Particolarita}};
    for (const auto &[e, valore] : valori)
        if (QLineEdit *c = m_campi.value(QStringLiteral("Regionale/") + QString::fromUtf8(e)))
            c->setText(valore);
}

void TfrmDettaglioFarmaco::mostraDoping(int indice)
{
    // An out-of-range index, as when the combo is emptied, leaves the fields as they are.
    if (indice < 0 || indice >= m_doping.size())
        return;
    const CatalogoFarmaci::MisuraDoping &m = m_doping.at(indice);
    auto metti = [&](const char *e, const QString &t) {
        if (QLineEdit *c = m_campi.value(QStringLiteral("Doping/") + QString::fromUtf8(e)))
            c->setText(t);
    };
    metti("Fonte", m.Fonte);
    metti("Rif.", m.Riferimento);
    // QList::value gives empty strings for classes and notes past those the measure has, so values
    // left over from a previous measure are cleared.
    for (int i = 0; i < 3; ++i) {
        // The UTF-8 buffer lives until the end of this statement, long enough for metti to turn it
        // back into a key.
        metti(QStringLiteral("Classe %1").arg(i + 1).toUtf8().constData(), m.Classi.value(i));
        metti(QStringLiteral("Nota %1").arg(i + 1).toUtf8().constData(), m.Note.value(i));
    }
}
