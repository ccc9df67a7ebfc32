/*
 * Edits one free-text prescription in a dialog and, once it is saved, prints it on the personal
 * pad or on the SSN form. The constructor seeds a new record (patient, today, personal pad, no
 * exemption, or a copy of an earlier prescription), fills the exemption list and builds the
 * layout. CaricaCampi moves record values into the widgets, Valida checks the pieces count and the
 * date, and ScriviCampi writes the widgets back. Stampa stores the chosen output before
 * confirming, and Salva writes the record together with the diary update, reloads the clinical
 * diary and then prints to that output.
 */
#include "modules/therapy/UModificaRicettaLibera.h"

#include "core/Orologio.h"
#include "core/UGlobal.h"
#include "data/IntestazioneRicetta.h"
#include "data/UDatiStile.h"
#include "modules/therapy/DatiRicetteLibere.h"
#include "modules/therapy/DatiTerapie.h"
#include "modules/therapy/Ricettari.h"
#include "modules/therapy/StampaRicette.h"
#include "ui/CampiCollegati.h"
#include "ui/CampoData.h"
#include "ui/MessaggioDialogo.h"
#include "ui/PazienteCorrente.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
int paziente() { return TPazienteCorrente::Istanza()->IDPaziente(); }

// Builds a combo whose item data is each entry's position, so the stored code and the combo index
// are the same number.
QComboBox *elenco(const char *nome, const QStringList &voci)
{
    auto *c = new QComboBox;
    c->setObjectName(QString::fromLatin1(nome));
    for (int i = 0; i < voci.size(); ++i)
        c->addItem(voci[i], i);
    return c;
}
}

TfrmModificaRicettaLibera::TfrmModificaRicettaLibera(RecordSet *ricetta, bool nuovo, int origine, QWidget *parent)
    : FormModifica(ricetta, nuovo, parent), m_data(new CampoData), m_testo(new QPlainTextEdit), m_pezzi(new QLineEdit),
      m_ssn(new QRadioButton(QStringLiteral("Ricettario SSN"))), m_personale(new QRadioButton(QStringLiteral("Ricettario Personale"))),
      m_tipologia(elenco("cbTipologia", {QStringLiteral("Normale"), QStringLiteral("Suggerita"), QStringLiteral("Ricovero"),
                                         QStringLiteral("Altro")})),
      m_priorita(elenco("cbPriorita", {QStringLiteral("Normale"), QStringLiteral("Urgente"), QStringLiteral("Breve"),
                                       QStringLiteral("Differita"), QStringLiteral("Programmata")})),
      m_tipoRicetta(new QComboBox), m_esenzione(new QComboBox), m_reddito(new QCheckBox(QStringLiteral("Reddito"))),
      m_soloSSN(new QWidget)
{
    setObjectName(QStringLiteral("frmModificaRicettaLibera"));
    setWindowTitle(QStringLiteral("Ricetta Libera"));
    // Defaults go straight into the record, so CaricaCampi later shows them like any stored value.
    if (nuovo && Tabella()) {
        // A new one: today, the personal pad, no exemption.
        Tabella()->setValue(QStringLiteral("IDPaziente"), paziente());
        Tabella()->setDate(QStringLiteral("Data"), Orologio::Oggi());
        Tabella()->setBool(QStringLiteral("RicettarioSSN"), false);
        Tabella()->setValue(QStringLiteral("IDEsenzione"), -1);
        QString errore;
        // A copy is made only for origine above 0; it lands on top of the defaults above, and a
        // failed read is reported but the dialog still opens.
        if (origine > 0)
            LetturaRiuscita(DatiRicetteLibere::CopiaPerReplica(Tabella(), DBCartella(), origine, &errore),
                            QStringLiteral("la ricetta da replicare"), errore);
    }
    m_data->setObjectName(QStringLiteral("edData"));
    m_data->setProperty("campo", QStringLiteral("Data"));
    m_testo->setObjectName(QStringLiteral("DBTestoLibero"));
    m_testo->setTabChangesFocus(true);
    m_pezzi->setObjectName(QStringLiteral("edNConfezioni"));
    m_pezzi->setMaximumWidth(60);
    m_ssn->setObjectName(QStringLiteral("rbRicettarioSSN"));
    m_personale->setObjectName(QStringLiteral("rbRicettarioPersonale"));
    m_tipoRicetta->setObjectName(QStringLiteral("cbTipoRicetta"));
    // The empty first entry is index 0, which CaricaCampi falls back to when the stored kind is
    // not in the list.
    m_tipoRicetta->addItems({QString(), QStringLiteral("EE"), QStringLiteral("NA"), QStringLiteral("ND"), QStringLiteral("NE"),
                             QStringLiteral("NX"), QStringLiteral("ST"), QStringLiteral("UE")});
    m_esenzione->setObjectName(QStringLiteral("cbEsenzione"));
    m_reddito->setObjectName(QStringLiteral("DBEsenzionePerReddito"));
    // The data -1 matches the IDEsenzione -1 that new records get, so "none" is selected for them.
    m_esenzione->addItem(QStringLiteral("Nessuna Esenzione"), -1);
    QString errore;
    const auto esenzioni = DatiTerapie::Esenzioni(DBCartella(), paziente(), &errore);
    // If the read fails, the list keeps only "Nessuna Esenzione" and any stored exemption falls
    // back to it.
    if (LetturaRiuscita(esenzioni.has_value(), QStringLiteral("le esenzioni del paziente"), errore))
        for (const auto &[id, testo] : *esenzioni)
            m_esenzione->addItem(testo, id);

    auto *l = new QVBoxLayout(this);
    auto *alto = new QFormLayout;
    alto->addRow(QStringLiteral("Data"), m_data);
    auto *ricettari = new QHBoxLayout;
    ricettari->addWidget(m_personale);
    ricettari->addWidget(m_ssn);
    ricettari->addStretch();
    alto->addRow(QStringLiteral("Ricettario"), ricettari);
    l->addLayout(alto);
    l->addWidget(new QLabel(QStringLiteral("Testo della Ricetta")));
    l->addWidget(m_testo, 1);
    auto *esenzione = new QHBoxLayout;
    esenzione->addWidget(new QLabel(QStringLiteral("Esenzione")));
    esenzione->addWidget(m_esenzione, 1);
    esenzione->addWidget(m_reddito);
    l->addLayout(esenzione);
    // The SSN-only rows live in their own widget, so aggiornaVisibilita shows or hides them with
    // one call.
    auto *ssn = new QFormLayout(m_soloSSN);
    ssn->setContentsMargins(0, 0, 0, 0);
    ssn->addRow(QStringLiteral("Tipologia Prescr."), m_tipologia);
    ssn->addRow(QStringLiteral("Priorità Ricetta"), m_priorita);
    ssn->addRow(QStringLiteral("Quantità"), m_pezzi);
    ssn->addRow(QStringLiteral("Tipo Ricetta"), m_tipoRicetta);
    l->addWidget(m_soloSSN);
    auto *pulsanti = new QHBoxLayout;
    pulsanti->addStretch();
    // The arrow's choices arrive as an UscitaStampa; the lambda sends every choice through Stampa.
    QToolButton *stampa = PulsanteStampa(this, QStringLiteral("btConferma"), QStringLiteral("Stampa"),
                                         [this](UscitaStampa u) { Stampa(u); });
    pulsanti->addWidget(stampa);
    auto *annulla = new QPushButton(QStringLiteral("Annulla"));
    annulla->setObjectName(QStringLiteral("btAnnulla"));
    // Enter in a field never cancels what was typed.
    annulla->setAutoDefault(false);
    pulsanti->addWidget(annulla);
    l->addLayout(pulsanti);

    connect(m_ssn, &QRadioButton::toggled, this, &TfrmModificaRicettaLibera::aggiornaVisibilita);
    // A reddito exemption replaces the listed one, so the list is greyed while the box is checked.
    connect(m_reddito, &QCheckBox::toggled, m_esenzione, [this](bool reddito) { m_esenzione->setEnabled(!reddito); });
    resize(520, 460);
    Prepara();
    // The button's own click goes through Stampa, which confirms.
    disconnect(stampa, &QToolButton::clicked, this, nullptr);
}

// m_uscita is set before Conferma because stampa(), called from Salva, reads it. For example,
// choosing the preview stores that output and then confirms.
void TfrmModificaRicettaLibera::Stampa(UscitaStampa uscita)
{
    m_uscita = uscita;
    Conferma();
}

void TfrmModificaRicettaLibera::aggiornaVisibilita() { m_soloSSN->setVisible(m_ssn->isChecked()); }

void TfrmModificaRicettaLibera::CaricaCampi()
{
    FormModifica::CaricaCampi();
    RecordSet *r = Tabella();
    const bool ssn = r->valueBool(QStringLiteral("RicettarioSSN"));
    m_ssn->setChecked(ssn);
    m_personale->setChecked(!ssn);
    // Clamps the stored code to the four entries: 7 gives 3 ("Altro") and -1 gives 0 ("Normale").
    m_tipologia->setCurrentIndex(qBound(0, r->value(QStringLiteral("TipologiaPrescrizione")).toInt(), 3));
    // Same clamp for five priorities, so the index stays between 0 and 4.
    m_priorita->setCurrentIndex(qBound(0, r->value(QStringLiteral("PrioritaRicetta")).toInt(), 4));
    // The stored text is trimmed and upper-cased before the lookup: " ee " finds "EE" at index 1.
    // An unknown kind gives -1, which qMax turns into the blank entry.
    m_tipoRicetta->setCurrentIndex(qMax(0, m_tipoRicetta->findText(r->value(QStringLiteral("TipoRicetta")).toString().trimmed().toUpper())));
    const QVariant pezzi = r->value(QStringLiteral("NConfezioni"));
    m_pezzi->setText(pezzi.isNull() ? QString() : pezzi.toString());
    // An exemption no longer listed for the patient gives -1, so the combo shows "Nessuna
    // Esenzione".
    const int esenzione = m_esenzione->findData(r->value(QStringLiteral("IDEsenzione")).toInt());
    m_esenzione->setCurrentIndex(qMax(0, esenzione));
    // The toggled connection only reacts to changes; this line sets the enabled state for the
    // value the box already holds.
    m_esenzione->setEnabled(!m_reddito->isChecked());
    // Runs here for the same reason: the SSN rows must match the loaded pad even if no toggle
    // fired.
    aggiornaVisibilita();
}

bool TfrmModificaRicettaLibera::Valida()
{
    // An empty count is allowed and counts as valid. Only text that is not an integer, such as
    // "3a", stops the confirmation.
    bool numero = true;
    const QString pezzi = m_pezzi->text().trimmed();
    if (!pezzi.isEmpty())
        pezzi.toInt(&numero);
    if (!numero) {
        MessaggioDialogo(QStringLiteral("Il numero dei pezzi non è valido !"), mtAttenzione, mbOK);
        m_pezzi->setFocus();
        return false;
    }
    // After the count check passes, the date check and its write into the record decide the
    // result.
    return ScriviData(m_data, Tabella());
}

void TfrmModificaRicettaLibera::ScriviCampi()
{
    FormModifica::ScriviCampi();
    RecordSet *r = Tabella();
    r->setBool(QStringLiteral("RicettarioSSN"), m_ssn->isChecked());
    ImpostaCampo(r, QStringLiteral("TipologiaPrescrizione"), m_tipologia->currentIndex());
    ImpostaCampo(r, QStringLiteral("PrioritaRicetta"), m_priorita->currentIndex());
    ImpostaCampo(r, QStringLiteral("TipoRicetta"), m_tipoRicetta->currentText());
    // -1 is stored for "Nessuna Esenzione".
    ImpostaCampo(r, QStringLiteral("IDEsenzione"), m_esenzione->currentData().toInt());
    const QString pezzi = m_pezzi->text().trimmed();
    // An empty field stores NULL rather than 0; " 3 " stores 3.
    ImpostaCampo(r, QStringLiteral("NConfezioni"), pezzi.isEmpty() ? QVariant() : QVariant(pezzi.toInt()));
}

bool TfrmModificaRicettaLibera::Salva()
{
    const int IDPaziente = Tabella()->value(QStringLiteral("IDPaziente")).toInt();
    // The callback gets the commit's info and updates the diary through info.db. If the write or
    // the callback fails, Salva returns false and nothing is printed.
    if (!ScriviTabelle({Tabella()}, [IDPaziente](const RecordSet::CommitInfo &info, QString *errore) {
            return DatiRicetteLibere::AggiornaDiario(info.db, IDPaziente, errore);
        }))
        return false;
    // The key is read after the write, so for a new record it is the one the save assigned.
    m_id = Tabella()->value(QStringLiteral("IDRicetta")).toInt();
    RicaricaDiarioClinico();
    // Saved first: a print that fails leaves the prescription in the list, to print again.
    stampa();
    return true;
}

bool TfrmModificaRicettaLibera::stampa()
{
    const RecordSet *r = Tabella();
    QString errore;
    EsitoStampa esito = EsitoStampa::Fallita;
    // The personal pad prints the text alone; the SSN form also needs the exemption code and the
    // doctor and patient heading.
    if (!r->valueBool(QStringLiteral("RicettarioSSN"))) {
        esito = StampaRicettarioPersonale({r->value(QStringLiteral("TestoLibero")).toString()}, m_uscita, &errore);
    } else {
        RicettaLibera ricetta;
        ricetta.Testo = r->value(QStringLiteral("TestoLibero")).toString();
        ricetta.Confezioni = r->value(QStringLiteral("NConfezioni")).toString();
        ricetta.Tipologia = r->value(QStringLiteral("TipologiaPrescrizione")).toInt();
        ricetta.Priorita = r->value(QStringLiteral("PrioritaRicetta")).toInt();
        ricetta.TipoRicetta = r->value(QStringLiteral("TipoRicetta")).toString();
        ricetta.Reddito = r->valueBool(QStringLiteral("EsenzionePerReddito"));
        const int IDPaziente = r->value(QStringLiteral("IDPaziente")).toInt();
        // The code the patient was assigned, as on every SSN form.
        const std::optional<QString> codice =
            IntestazioneRicetta::CodiceEsenzione(DBCartella(), IDPaziente, r->value(QStringLiteral("IDEsenzione")).toInt(), &errore);
        // The heading is read only when the exemption code was found. If either read fails, esito
        // stays Fallita and errore carries the reason into the message.
        const std::optional<DatiIntestazioneSSN> dati =
            codice ? IntestazioneRicetta::Leggi(DBCartella(), IDPaziente, IDMedicoCorrente, &errore) : std::nullopt;
        if (dati) {
            ricetta.CodiceEsenzione = *codice;
            esito = StampaRicettarioSSN(
                [&](TUscitaSSN &u) { StampaRicettaLiberaSSN(u, ricetta, *dati, OpzioniSSN::DaImpostazioni(), Orologio::Oggi()); },
                m_uscita, &errore);
        }
    }
    // Only Fallita shows the message; only Prodotta makes the method return true.
    if (esito == EsitoStampa::Fallita)
        MessaggioDialogo(QStringLiteral("Impossibile stampare le ricette. Controllare la stampante\n") + errore, mtErrore, mbOK);
    return esito == EsitoStampa::Prodotta;
}

int ApriModificaRicettaLibera(int IDRicetta, int origine, QWidget *parent)
{
    RecordSet ricetta;
    if (!LetturaRiuscita(DatiRicetteLibere::ApriRicetta(&ricetta, DBCartella(), IDRicetta), &ricetta))
        return 0;
    // A positive key with no record means the prescription is gone, so the dialog does not open.
    if (IDRicetta > 0 && ricetta.isEmpty())
        return 0;
    // A key of 0 or less opens it as a new prescription.
    TfrmModificaRicettaLibera f(&ricetta, IDRicetta <= 0, origine, parent);
    f.setWindowTitle(IDRicetta > 0 ? QStringLiteral("Modifica Ricetta") : QStringLiteral("Nuova Ricetta"));
    f.exec();
    // The key is returned only when the dialog was confirmed; cancelling gives 0 even if a print
    // was tried.
    return f.Confermato() ? f.IDRicetta() : 0;
}
