/*
 * Builds and runs the form of one visit. The constructor lays out the widgets, seeds a new row
 * with defaults and hands the form to Prepara; from then on, every edit of weight or height
 * recomputes BMI, Lorentz ideal weight and the difference from it through Visite::CalcolaDerivati.
 * CaricaCampi fills the two numeric boxes by hand from the row and reloads the problem field.
 * Valida checks the problem code, then the date, before anything is written, and ScriviCampi turns
 * the typed text back into numbers. The problem is either resolved by CampoCodiceCIM from what is
 * typed or picked from the patient's own problems with the ellipsis button.
 */
#include "modules/record/UModificaVisita.h"

#include "core/Orologio.h"
#include "core/UCommon.h"
#include "core/UGlobal.h"
#include "data/UDatiStile.h"
#include "modules/record/CampiCartella.h"
#include "modules/record/CatalogoCIM.h"
#include "modules/record/USelezionaProblemi.h"
#include "ui/CampiCollegati.h"
#include "ui/CampoData.h"
#include "ui/PazienteCorrente.h"

#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
// A box for a whole number from 0 to massimo, named DB followed by the field:
// intero("FrequenzaCardiaca", 400) gives DBFrequenzaCardiaca, which accepts up to 400.
QLineEdit *intero(const char *campo, int massimo)
{
    auto *e = new QLineEdit;
    e->setObjectName(QStringLiteral("DB") + QString::fromLatin1(campo));
    e->setValidator(new QIntValidator(0, massimo, e));
    e->setMaximumWidth(60);
    return e;
}

// A drop-down whose items carry their position as data, so the first entry stands for 0: in
// cbBraccio, Destro holds 0 and Sinistro holds 1. The field it belongs to is kept in the campo
// property, not in the object name.
QComboBox *lista(const char *nome, const char *campo, const QStringList &voci)
{
    auto *c = new QComboBox;
    c->setObjectName(QString::fromLatin1(nome));
    c->setProperty("campo", QString::fromLatin1(campo));
    for (int i = 0; i < voci.size(); ++i)
        c->addItem(voci.at(i), i);
    return c;
}

// A read-only box for a computed value; with no focus policy, Tab passes over it.
QLineEdit *sola(const char *nome)
{
    auto *e = new QLineEdit;
    e->setObjectName(QString::fromLatin1(nome));
    e->setReadOnly(true);
    e->setFocusPolicy(Qt::NoFocus);
    // Shown, not typed: the colour of the window behind.
    QPalette p = e->palette();
    p.setColor(QPalette::Base, p.color(QPalette::Window));
    e->setPalette(p);
    e->setMaximumWidth(80);
    return e;
}

// A multi-line box for a text field, named DB plus the field; Tab leaves it instead of inserting a
// tab character.
QPlainTextEdit *memo(const char *campo)
{
    auto *m = new QPlainTextEdit;
    m->setObjectName(QStringLiteral("DB") + QString::fromLatin1(campo));
    m->setTabChangesFocus(true);
    return m;
}
}

TfrmModificaVisita::TfrmModificaVisita(RecordSet *visite, bool nuovo, QWidget *parent)
    : FormModifica(visite, nuovo, parent), m_pagine(new QTabWidget), m_data(new CampoData),
      m_tipo(lista("cbTipo", "IDTipoVIsita", {QStringLiteral("Ambulatoriale"), QStringLiteral("Domiciliare")})),
      m_braccio(lista("cbBraccio", "IDBraccio", {QStringLiteral("Destro"), QStringLiteral("Sinistro")})),
      m_posizione(lista("cbPosizione", "IDPosizionePressione",
                        {QStringLiteral("Seduta"), QStringLiteral("Supina"), QStringLiteral("In piedi")})),
      m_ritmo(new QComboBox), m_problema(new QLineEdit), m_peso(new QLineEdit), m_altezza(new QLineEdit),
      m_pesoIdeale(sola("edPesoIdeale")), m_scostamento(sola("edScostamento")), m_bmi(sola("edBMI"))
{
    setObjectName(QStringLiteral("frmModificaVisita"));
    setWindowTitle(QStringLiteral("Dati Visita"));
    // Defaults go into the row itself, and only for a new visit that has a table; the patient key
    // comes from the current patient.
    if (nuovo && Tabella()) {
        // A new visit: today, right arm, seated, regular rhythm.
        Tabella()->setValue(QStringLiteral("IDPaziente"), TPazienteCorrente::Istanza()->IDPaziente());
        Tabella()->setDate(QStringLiteral("DataVisita"), Orologio::Oggi());
        Tabella()->setValue(QStringLiteral("IDBraccio"), 0);
        Tabella()->setValue(QStringLiteral("IDPosizionePressione"), 0);
        Tabella()->setValue(QStringLiteral("IDRitmoCardiaco"), 1);
    }

    m_data->setObjectName(QStringLiteral("edDataVisita"));
    m_data->setProperty("campo", QStringLiteral("DataVisita"));
    m_ritmo->setObjectName(QStringLiteral("cbRitmo"));
    m_ritmo->setProperty("campo", QStringLiteral("IDRitmoCardiaco"));
    // Unlike the three fixed lists, the rhythm entries come from ListaRitmoCardiaco.
    RiempiLista(m_ritmo, QStringLiteral("ListaRitmoCardiaco"), true);
    m_problema->setObjectName(QStringLiteral("edProblema"));
    // A code typed here resolves on leaving the box, a word opens the catalogue, as in
    // the problem form; the ellipsis offers the patient's own problems.
    m_codice = new CampoCodiceCIM(this, m_problema, nullptr, QStringLiteral("IDCodiceCIM"), true);
    m_peso->setObjectName(QStringLiteral("edPeso"));
    m_altezza->setObjectName(QStringLiteral("edAltezza"));
    // Whole numbers or one decimal separator, comma or point.
    m_peso->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral(R"(\d{0,3}([.,]\d{0,2})?)")), m_peso));
    // Height allows up to three digits and at most one decimal, so 172,5 passes and 172,55 does
    // not; weight takes two decimals, as in 72,35.
    m_altezza->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral(R"(\d{0,3}([.,]\d?)?)")), m_altezza));
    m_peso->setMaximumWidth(80);
    m_altezza->setMaximumWidth(80);

    // Top: date, kind, problem, symptoms, conclusions.
    auto *alto = new QGridLayout;
    alto->addWidget(new QLabel(QStringLiteral("Data")), 0, 0);
    alto->addWidget(m_data, 0, 1);
    alto->addWidget(new QLabel(QStringLiteral("Tipo")), 0, 2);
    alto->addWidget(m_tipo, 0, 3);
    alto->setColumnStretch(4, 1);
    auto *problema = new QHBoxLayout;
    problema->addWidget(m_problema, 1);
    auto *ellissi = new QToolButton;
    ellissi->setObjectName(QStringLiteral("btProblema"));
    ellissi->setText(QStringLiteral("..."));
    problema->addWidget(ellissi);
    alto->addWidget(new QLabel(QStringLiteral("Problema associato (ICD9-CM)")), 1, 0, 1, 5);
    alto->addLayout(problema, 2, 0, 1, 5);
    auto *sintomi = memo("Sintomi");
    auto *conclusioni = memo("Conclusioni");
    sintomi->setMaximumHeight(70);
    conclusioni->setMaximumHeight(70);
    alto->addWidget(new QLabel(QStringLiteral("Sintomi")), 3, 0, 1, 5);
    alto->addWidget(sintomi, 4, 0, 1, 5);
    alto->addWidget(new QLabel(QStringLiteral("Conclusioni")), 5, 0, 1, 5);
    alto->addWidget(conclusioni, 6, 0, 1, 5);

    // Page "Antropometria / Pressione".
    auto *antropometria = new QWidget;
    antropometria->setObjectName(QStringLiteral("tsAntropometria"));
    auto *g = new QGridLayout(antropometria);
    g->addWidget(new QLabel(QStringLiteral("Peso")), 0, 0);
    auto *peso = new QHBoxLayout;
    peso->addWidget(m_peso);
    peso->addWidget(new QLabel(QStringLiteral("Kg")));
    g->addLayout(peso, 0, 1);
    g->addWidget(new QLabel(QStringLiteral("Altezza")), 1, 0);
    auto *altezza = new QHBoxLayout;
    altezza->addWidget(m_altezza);
    altezza->addWidget(new QLabel(QStringLiteral("Cm")));
    g->addLayout(altezza, 1, 1);
    g->addWidget(new QLabel(QStringLiteral("Peso Ideale di Lorentz")), 2, 0);
    g->addWidget(m_pesoIdeale, 2, 1);
    g->addWidget(new QLabel(QStringLiteral("Scostamento dal peso ideale")), 3, 0);
    g->addWidget(m_scostamento, 3, 1);
    g->addWidget(new QLabel(QStringLiteral("BMI")), 4, 0);
    g->addWidget(m_bmi, 4, 1);
    auto *pressione = new QFormLayout;
    // Pressure, pulse and rhythm sit in a column beside the measures and span six rows; maximum
    // pressure and pulse go up to 400, minimum pressure up to 300.
    pressione->addRow(QStringLiteral("Max "), intero("PressioneArteriosaMax", 400));
    pressione->addRow(QStringLiteral("Min"), intero("PressioneArteriosaMin", 300));
    pressione->addRow(QStringLiteral("Braccio"), m_braccio);
    pressione->addRow(QStringLiteral("Posizione"), m_posizione);
    pressione->addRow(QStringLiteral("Frequenza cardiaca"), intero("FrequenzaCardiaca", 400));
    pressione->addRow(QStringLiteral("Ritmo"), m_ritmo);
    g->addLayout(pressione, 0, 2, 6, 1);
    g->setColumnStretch(2, 1);
    g->setRowStretch(5, 1);
    m_pagine->addTab(antropometria, QStringLiteral("Antropometria / Pressione"));

    // Page "Esame obiettivo".
    auto *esame = new QWidget;
    esame->setObjectName(QStringLiteral("tsEsameObiettivo"));
    auto *e = new QVBoxLayout(esame);
    e->addWidget(new QLabel(QStringLiteral("Note esame obiettivo")));
    e->addWidget(memo("EsameObiettivo"), 1);
    m_pagine->addTab(esame, QStringLiteral("Esame obiettivo"));
    m_pagine->setObjectName(QStringLiteral("pcPagine"));

    auto *conferma = new QPushButton(QStringLiteral("Conferma"));
    conferma->setObjectName(QStringLiteral("btConferma"));
    auto *annulla = new QPushButton(QStringLiteral("Annulla"));
    annulla->setObjectName(QStringLiteral("btAnnulla"));
    // Auto-default is off so that neither button turns into a default button that Enter would
    // press while a field is being typed in.
    for (QPushButton *b : {conferma, annulla})
        b->setAutoDefault(false);
    auto *pulsanti = new QHBoxLayout;
    pulsanti->addStretch();
    pulsanti->addWidget(conferma);
    pulsanti->addWidget(annulla);

    auto *l = new QVBoxLayout(this);
    l->addLayout(alto);
    l->addWidget(m_pagine, 1);
    l->addLayout(pulsanti);
    resize(600, 560);

    // Prepara comes once every widget exists; the first page is then shown, whatever Prepara left
    // current.
    Prepara();
    m_pagine->setCurrentIndex(0);
    connect(ellissi, &QToolButton::clicked, this, &TfrmModificaVisita::ScegliProblema);
    connect(m_peso, &QLineEdit::textChanged, this, &TfrmModificaVisita::aggiornaDerivati);
    connect(m_altezza, &QLineEdit::textChanged, this, &TfrmModificaVisita::aggiornaDerivati);
    // Leaving the date writes it to the row at once, and leaving the problem box checks the code,
    // through the same calls that Valida makes on confirm.
    ValidaAllUscita(m_data, [this] { return ScriviData(m_data, Tabella()); });
    ValidaAllUscita(m_problema, [this] { return m_codice->Controlla(); });
    m_data->setFocus();
}

void TfrmModificaVisita::CaricaCampi()
{
    // The base class fills the widgets first. Weight and height are then set by hand, because
    // their row values are numbers that Visite::TestoNumero formats.
    FormModifica::CaricaCampi();
    if (!Tabella() || !Tabella()->hasCurrent())
        return;
    // A null or empty value leaves the box empty rather than showing 0.
    auto numero = [](const QVariant &v) { return v.isNull() || v.toString().isEmpty() ? QString() : Visite::TestoNumero(v.toDouble()); };
    m_peso->setText(numero(Tabella()->value(QStringLiteral("Peso"))));
    m_altezza->setText(numero(Tabella()->value(QStringLiteral("Altezza"))));
    // The problem text and the derived values are refreshed from what was just loaded.
    m_codice->Carica();
    aggiornaDerivati();
}

void TfrmModificaVisita::aggiornaDerivati()
{
    // Computed from the text as typed and from the current patient's sex, so a decimal comma
    // counts too; the three texts come back ready to show.
    const Visite::ValoriDerivati d =
        Visite::CalcolaDerivati(m_peso->text(), m_altezza->text(), TPazienteCorrente::Istanza()->Maschio());
    m_bmi->setText(d.testoBMI);
    m_pesoIdeale->setText(d.testoPesoIdeale);
    m_scostamento->setText(d.testoScostamento);
}

QString TfrmModificaVisita::TestoBMI() const { return m_bmi->text(); }
QString TfrmModificaVisita::TestoPesoIdeale() const { return m_pesoIdeale->text(); }
QString TfrmModificaVisita::TestoScostamento() const { return m_scostamento->text(); }

void TfrmModificaVisita::ScegliProblema()
{
    // The picker starts from the problem already on the row; cancelling returns before anything is
    // touched.
    int id = Tabella()->value(QStringLiteral("IDCodiceCIM")).toInt();
    QString codice, descrizione;
    if (!SelezionaProblemaPaziente(id, codice, descrizione, this))
        return;
    // The key goes straight into the row, and the box shows the problem text built from code and
    // description. SegnaModificato records the change, since no widget edit made it.
    Tabella()->setValue(QStringLiteral("IDCodiceCIM"), id);
    VoceCIM scelta;
    scelta.Cod_CIM = codice;
    scelta.Descrizione = descrizione;
    m_problema->setText(scelta.Problema());
    SegnaModificato();
}

bool TfrmModificaVisita::Valida()
{
    // The problem is checked first, so a bad code stops the save before the date is looked at.
    if (!m_codice->Controlla())
        return false;
    if (!ScriviData(m_data, Tabella())) {
        m_data->setFocus();
        return false;
    }
    // Recomputed so the shown values match what is about to be written.
    aggiornaDerivati();
    return true;
}

void TfrmModificaVisita::ScriviCampi()
{
    FormModifica::ScriviCampi();
    if (!Tabella() || !Tabella()->hasCurrent())
        return;
    // When LeggiNumero yields no value the field is set to null, so emptying the box clears the
    // stored value.
    const std::optional<double> peso = Visite::LeggiNumero(m_peso->text());
    const std::optional<double> altezza = Visite::LeggiNumero(m_altezza->text());
    ImpostaCampo(Tabella(), QStringLiteral("Peso"), peso ? QVariant(*peso) : QVariant());
    // Heights are whole centimetres.
    ImpostaCampo(Tabella(), QStringLiteral("Altezza"), altezza ? QVariant(qRound(*altezza)) : QVariant());
}
