/*
 * Edits one drug prescription: the product, the active principle or both (by modality), the pad
 * and its prescription kind, exemption, pieces, dosage, start date and duration, and the linked
 * problem. The constructor finds the named controls, lays them out in one form layout, and for a
 * new record seeds defaults and may copy an earlier prescription. CaricaCampi loads the record and
 * keeps the product, principle and problem keys in members. It also reads the product's class,
 * notes and maximum pieces into m_info. The selection methods replace those keys and mark the form
 * modified, and aggiornaVisibilita shows or enables rows by modality, pad, prescription kind,
 * duration and reddito. ScriviCampi writes members and widgets back, and Salva checks the choice
 * the modality needs and the start date before writing.
 */
#include "modules/therapy/UModificaTerapia.h"

#include "core/Orologio.h"
#include "core/UGlobal.h"
#include "data/CatalogoFarmaci.h"
#include "data/UDatiStile.h"
#include "modules/therapy/DatiTerapie.h"
#include "modules/therapy/USelezionaPrincipioAttivo.h"
#include "modules/therapy/UVisNoteCuf.h"
#include "ui/CampiCollegati.h"
#include "ui/CampoData.h"
#include "ui/MessaggioDialogo.h"
#include "ui/PazienteCorrente.h"
#include "ui/Servizi.h"
#include "ui/UCommonUI.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace {
// Zero margins let a row of several widgets nested in a form row line up with the single-widget
// rows.
QHBoxLayout *riga(std::initializer_list<QWidget *> controlli)
{
    auto *r = new QHBoxLayout;
    r->setContentsMargins(0, 0, 0, 0);
    for (QWidget *w : controlli)
        r->addWidget(w);
    return r;
}

}

// An empty record set is treated as a new prescription.
TfrmModificaTerapia::TfrmModificaTerapia(RecordSet *terapia, int origine, bool inserimentoVisibile, QWidget *parent)
    : FormModifica(terapia, terapia->isEmpty(), parent)
{
    setObjectName(QStringLiteral("frmModificaTerapia"));
    m_farmaco = Controllo<QLineEdit>(this, "edFarmaco");
    m_btFarmaco = Pulsante(this, "btFarmaco", QStringLiteral("..."));
    m_principio = Controllo<QLineEdit>(this, "edPrincipioAttivo");
    m_btPrincipio = Pulsante(this, "btPrincipioAttivo", QStringLiteral("..."));
    m_problema = Controllo<QLineEdit>(this, "edProblema");
    m_btProblema = Pulsante(this, "btProblema", QStringLiteral("..."));
    // Enter stays with the field it is typed in: no button is the default.
    for (QPushButton *b : {m_btFarmaco, m_btPrincipio, m_btProblema})
        b->setFixedWidth(30);
    // The problem is set only through SceltaProblema, which also stores its key in m_problemaID.
    m_problema->setReadOnly(true);
    // A flat button styled as a link; mostraNota sets its text and visibility, and a click shows
    // the note for m_info.CodiceNota.
    m_nota = Pulsante(this, "btNota", QString());
    m_nota->setFlat(true);
    m_nota->setStyleSheet(QStringLiteral("color: blue; text-decoration: underline;"));
    m_classe = Controllo<QLabel>(this, "lbClasse");
    m_massimo = Controllo<QLabel>(this, "lbMaxPezzi");
    m_modalita = Controllo<QComboBox>(this, "cbModalita");
    // Index 0 means product only, 1 principle only, 2 both. aggiornaVisibilita and Salva rely on
    // these positions.
    m_modalita->addItems({QStringLiteral("Indicazione del Nome del Farmaco"), QStringLiteral("Indicazione del Principio Attivo"),
                          QStringLiteral("Indicazione del Principio Attivo e del Nome del Farmaco")});
    m_ssn = Controllo<QRadioButton>(this, "rbSSN");
    m_ssn->setText(QStringLiteral("SSN"));
    m_personale = Controllo<QRadioButton>(this, "rbPersonale");
    m_personale->setText(QStringLiteral("Personale"));
    m_tipoRicetta = Controllo<QComboBox>(this, "cbTipoRicetta");
    m_tipoRicetta->addItems({QString(), QStringLiteral("EE"), QStringLiteral("NA"), QStringLiteral("ND"), QStringLiteral("NE"),
                             QStringLiteral("NX"), QStringLiteral("ST"), QStringLiteral("UE")});
    m_tipoRicetta->setProperty("campo", QStringLiteral("TipoRicetta"));
    m_tipologia = Controllo<QComboBox>(this, "cbTipologia");
    m_esenzione = Controllo<QComboBox>(this, "cbEsenzione");
    m_reddito = Controllo<QCheckBox>(this, "DBEsenzionePerReddito");
    m_reddito->setText(QStringLiteral("Reddito"));
    m_pezzi = Controllo<QSpinBox>(this, "DBNConfezioni");
    // New records start at 1, inside this range.
    m_pezzi->setRange(1, 99);
    m_posologia = Controllo<QComboBox>(this, "cbPosologia");
    m_data = Controllo<CampoData>(this, "edDataInizio");
    m_data->setProperty("campo", QStringLiteral("DataInizio"));
    m_giorni = Controllo<QRadioButton>(this, "rbGiorni");
    m_giorni->setText(QStringLiteral("Giorni"));
    m_continuativa = Controllo<QRadioButton>(this, "rbContinuativa");
    m_continuativa->setText(QStringLiteral("Continuativa"));
    m_nGiorni = Controllo<QSpinBox>(this, "DBnGiorni");
    m_nGiorni->setRange(0, 9999);
    auto *diagnosi = Controllo<QPlainTextEdit>(this, "DBDiagnosi");
    auto *aggiuntivo = Controllo<QPlainTextEdit>(this, "DBTestoAggiuntivo");
    diagnosi->setMaximumHeight(50);
    aggiuntivo->setMaximumHeight(50);
    auto *inserimento = Controllo<QCheckBox>(this, "DBInserimentoTerapie");
    inserimento->setText(QStringLiteral("Inserimento in terapie"));
    // Whether the "Inserimento in terapie" box is offered is up to the caller.
    inserimento->setVisible(inserimentoVisibile);
    // A new prescription is queued ("Accoda"), while an existing one is confirmed.
    auto *conferma = Pulsante(this, "btConferma", Nuovo() ? QStringLiteral("Accoda") : QStringLiteral("Conferma"));
    auto *annulla = Pulsante(this, "btAnnulla", QStringLiteral("Annulla"));

    auto *gruppoRicettario = new QWidget(this);
    gruppoRicettario->setLayout(riga({m_ssn, m_personale}));
    // The cast holds because riga always returns a QHBoxLayout, and that is what the widget was
    // given.
    static_cast<QHBoxLayout *>(gruppoRicettario->layout())->addStretch();
    auto *gruppoDurata = new QWidget(this);
    gruppoDurata->setLayout(riga({m_giorni, m_nGiorni, m_continuativa}));
    static_cast<QHBoxLayout *>(gruppoDurata->layout())->addStretch();
    m_nGiorni->setMaximumWidth(90);
    auto *f = new QFormLayout;
    // The form layout and the three rows are kept so aggiornaVisibilita can hide whole rows
    // through setRowVisible.
    m_campi = f;
    m_rigaFarmaco = riga({m_farmaco, m_btFarmaco});
    m_rigaPrincipio = riga({m_principio, m_btPrincipio});
    m_rigaClasse = riga({m_classe, m_nota, m_massimo});
    m_rigaClasse->addStretch();
    f->addRow(QStringLiteral("Modalità"), m_modalita);
    f->addRow(QStringLiteral("Farmaco"), m_rigaFarmaco);
    f->addRow(QStringLiteral("Principio Attivo"), m_rigaPrincipio);
    f->addRow(QStringLiteral("Classe"), m_rigaClasse);
    f->addRow(QStringLiteral("Ricettario"), gruppoRicettario);
    f->addRow(QStringLiteral("Tipo Ricetta"), m_tipoRicetta);
    f->addRow(QStringLiteral("Tipologia Prescr."), m_tipologia);
    f->addRow(QStringLiteral("Esenzione"), riga({m_esenzione, m_reddito}));
    f->addRow(QStringLiteral("Pezzi"), m_pezzi);
    f->addRow(QStringLiteral("Posologia"), m_posologia);
    f->addRow(QStringLiteral("Data"), m_data);
    f->addRow(QStringLiteral("Durata"), gruppoDurata);
    f->addRow(QStringLiteral("Problema"), riga({m_problema, m_btProblema}));
    f->addRow(QStringLiteral("Diagnosi"), diagnosi);
    f->addRow(QStringLiteral("Testo aggiuntivo"), aggiuntivo);
    f->addRow(QString(), inserimento);
    auto *l = new QVBoxLayout(this);
    l->addLayout(f);
    auto *pulsanti = riga({});
    pulsanti->addStretch();
    pulsanti->addWidget(conferma);
    pulsanti->addWidget(annulla);
    l->addLayout(pulsanti);

    // Dosage is editable free text that starts with no item selected; CaricaCampi then puts the
    // stored text in the edit field.
    RiempiLista(m_posologia, QStringLiteral("ListaPosologia"), false);
    m_posologia->setEditable(true);
    m_posologia->setCurrentIndex(-1);
    const int paziente = TPazienteCorrente::Istanza()->IDPaziente();
    // The data -1 matches the IDEsenzione -1 that new records get.
    m_esenzione->addItem(QStringLiteral("Nessuna Esenzione"), -1);
    QString errore;
    const auto esenzioni = DatiTerapie::Esenzioni(DBCartella(), paziente, &errore);
    if (LetturaRiuscita(esenzioni.has_value(), QStringLiteral("le esenzioni del paziente"), errore))
        for (const auto &[id, testo] : *esenzioni)
            m_esenzione->addItem(testo, id);

    // New prescriptions start on the SSN pad, one piece, one day, principle-only modality, Normale
    // prescription kind, note index 1, no exemption and today's date.
    if (Nuovo()) {
        Tabella()->setValue(QStringLiteral("IDPaziente"), paziente);
        Tabella()->setBool(QStringLiteral("DaStampare"), true);
        Tabella()->setValue(QStringLiteral("nGiorni"), 1);
        Tabella()->setValue(QStringLiteral("NConfezioni"), 1);
        Tabella()->setBool(QStringLiteral("RicettarioSSN"), true);
        Tabella()->setBool(QStringLiteral("InserimentoTerapie"), true);
        Tabella()->setValue(QStringLiteral("IndiceNota"), 1);
        Tabella()->setValue(QStringLiteral("ModalitaPrescrizione"), 1);
        Tabella()->setValue(QStringLiteral("TipologiaPrescrizione"), 0);
        Tabella()->setValue(QStringLiteral("IDEsenzione"), -1);
        Tabella()->setDate(QStringLiteral("DataInizio"), Orologio::Oggi());
        // The copy comes after the defaults, so copied values replace them.
        if (origine > 0)
            copiaDa(origine);
    }

    connect(m_btFarmaco, &QPushButton::clicked, this, &TfrmModificaTerapia::SceltaFarmaco);
    connect(m_farmaco, &QLineEdit::returnPressed, this, &TfrmModificaTerapia::SceltaFarmaco);
    connect(m_btPrincipio, &QPushButton::clicked, this, &TfrmModificaTerapia::SceltaPrincipio);
    connect(m_btProblema, &QPushButton::clicked, this, &TfrmModificaTerapia::SceltaProblema);
    // m_info is read at click time, so the note shown follows the latest product.
    connect(m_nota, &QPushButton::clicked, this, [this] { MostraNotaCUF(m_info.CodiceNota, this); });
    // Every change that affects a row reruns aggiornaVisibilita. A pad change goes through
    // cambioRicettario first, because the prescription kind list differs by pad.
    connect(m_modalita, &QComboBox::currentIndexChanged, this, &TfrmModificaTerapia::aggiornaVisibilita);
    connect(m_ssn, &QRadioButton::toggled, this, &TfrmModificaTerapia::cambioRicettario);
    connect(m_tipologia, &QComboBox::currentIndexChanged, this, &TfrmModificaTerapia::aggiornaVisibilita);
    connect(m_giorni, &QRadioButton::toggled, this, &TfrmModificaTerapia::aggiornaVisibilita);
    connect(m_reddito, &QCheckBox::toggled, this, &TfrmModificaTerapia::aggiornaVisibilita);
    Prepara();
    ValidaAllUscita(m_data);
    // As tall as the fields need: more room would only spread the rows apart.
    resize(620, minimumSizeHint().height());
}

void TfrmModificaTerapia::copiaDa(int origine)
{
    // A repeat: the old prescription's contents, dated today and pending again.
    QString errore;
    // The copy is written into the record the constructor just seeded; a failed read is reported
    // and the dialog stays open on the defaults.
    LetturaRiuscita(DatiTerapie::CopiaPerReplica(Tabella(), DBCartella(), origine, &errore),
                    QStringLiteral("la prescrizione da replicare"), errore);
}

void TfrmModificaTerapia::CaricaCampi()
{
    FormModifica::CaricaCampi();
    RecordSet *t = Tabella();
    // The line edits show names only, so the keys live in these members and ScriviCampi writes the
    // members back.
    m_prodotto = t->value(QStringLiteral("IDFarmaco")).toLongLong();
    m_codicePA = t->value(QStringLiteral("CodicePA")).toInt();
    m_problemaID = t->value(QStringLiteral("IDCodiceCIM")).toInt();
    m_indiceNota = IndiceNotaValido(t->value(QStringLiteral("IndiceNota")).toInt());
    m_classeScelta = t->value(QStringLiteral("ClasseSelezionata")).toString().trimmed();
    QString errore;
    // With no product, an empty FarmacoInEsame stands in, so nothing is read and no error arises.
    // The principle is read only when the product read succeeded and a code is stored.
    const std::optional<FarmacoInEsame> farmaco = m_prodotto > 0 ? LeggiFarmacoInEsame(DBCartella(), m_prodotto, 0, &errore)
                                                                 : FarmacoInEsame();
    std::optional<FarmacoInEsame> principio = FarmacoInEsame();
    if (farmaco && m_codicePA > 0)
        principio = LeggiFarmacoInEsame(DBCartella(), 0, m_codicePA, &errore);
    // One message covers either read failing; the failed field is then shown blank.
    LetturaRiuscita(farmaco && principio, QStringLiteral("il farmaco della prescrizione"), errore);
    m_farmaco->setText(farmaco ? farmaco->Nome : QString());
    // Once a product is chosen the field shows its catalogue name and is locked. Without one it
    // takes the search text that SceltaFarmaco uses.
    m_farmaco->setReadOnly(m_prodotto > 0);
    m_principio->setText(principio ? principio->NomePrincipio : QString());
    m_principio->setReadOnly(true);
    QString testo, codice, descrizione;
    // Without the diagnosis service the problem field stays empty, but the stored key is kept.
    if (TServiziDiagnosi *diagnosi = Servizi::Diagnosi())
        diagnosi->DescrizioneCodiceCIM(m_problemaID, testo, codice, descrizione);
    m_problema->setText(testo.trimmed());
    m_modalita->setCurrentIndex(qBound(0, t->value(QStringLiteral("ModalitaPrescrizione")).toInt(), 2));
    const bool ssn = t->valueBool(QStringLiteral("RicettarioSSN"));
    {
        const QSignalBlocker b(m_ssn);
        m_ssn->setChecked(ssn);
        m_personale->setChecked(!ssn);
    }
    riempiTipologia(ssn);
    // The match is by data, not index, because the lists differ by pad. A stored 3 on the personal
    // pad is not found, and qMax picks "Normale".
    const int tipologia = m_tipologia->findData(t->value(QStringLiteral("TipologiaPrescrizione")).toInt());
    m_tipologia->setCurrentIndex(qMax(0, tipologia));
    const int esenzione = m_esenzione->findData(t->value(QStringLiteral("IDEsenzione")).toInt());
    m_esenzione->setCurrentIndex(qMax(0, esenzione));
    // setEditText keeps a stored dosage even when it is not one of the list's items.
    m_posologia->setEditText(t->value(QStringLiteral("Posologia")).toString());
    const bool continuativa = t->valueBool(QStringLiteral("Continuativa"));
    m_continuativa->setChecked(continuativa);
    m_giorni->setChecked(!continuativa);
    m_data->impostaData(t->valueDate(QStringLiteral("DataInizio")));
    mostraInfo(m_prodotto);
    aggiornaVisibilita();
}

void TfrmModificaTerapia::mostraInfo(qint64 prodotto)
{
    // Resetting first means that with no product, or a failed read, no class, note or maximum from
    // an earlier product stays on screen.
    m_info = InfoPrescrizione();
    if (prodotto > 0) {
        const QSqlDatabase db = DBCartella();
        TabelleFarmadati tabelle;
        QString errore;
        std::optional<int> regione;
        std::optional<InfoPrescrizione> info;
        // The region is looked up only after the tables load, and the product info only when both
        // succeed; the first failure leaves its text in errore.
        if (tabelle.Carica(db, &errore) && (regione = CatalogoFarmaci::RegioneMedico(db, IDMedicoCorrente, &errore)))
            info = InfoPrescrizioneFarmaco(db, tabelle, prodotto, *regione, &errore);
        if (LetturaRiuscita(info.has_value(), QStringLiteral("le note e la classe del farmaco"), errore))
            m_info = *info;
    }
    mostraNota();
    m_massimo->setText(prodotto > 0 ? QStringLiteral("Max Pezzi per ric.: %1").arg(m_info.MassimoPezzi) : QString());
}

void TfrmModificaTerapia::mostraNota()
{
    // A class picked through the note dialog overrides the catalogue's class.
    m_classe->setText(m_classeScelta.isEmpty() ? m_info.Classe : m_classeScelta);
    // Note index 2 shows the second note; any other value shows the first.
    const QString nota = m_indiceNota == 2 ? m_info.Nota2 : m_info.Nota1;
    m_nota->setText(nota);
    // The link is hidden when there is no note, or when the modality names only the principle and
    // so has no product.
    m_nota->setVisible(!nota.isEmpty() && m_modalita->currentIndex() != 1);
}

void TfrmModificaTerapia::riempiTipologia(bool ssn)
{
    // Blocking keeps the clear and refill from running aggiornaVisibilita half-way.
    const QSignalBlocker b(m_tipologia);
    m_tipologia->clear();
    m_tipologia->addItem(QStringLiteral("Normale"), 0);
    // The code 1 means "Suggerita" on the SSN pad and "Ripetibile" on the personal one. 3 exists
    // only for SSN, and 2 is never offered.
    m_tipologia->addItem(ssn ? QStringLiteral("Suggerita") : QStringLiteral("Ripetibile"), 1);
    if (ssn)
        m_tipologia->addItem(QStringLiteral("Altro"), 3);
    // Each refill falls back to "Normale", so switching pads drops the previous prescription kind.
    m_tipologia->setCurrentIndex(0);
}

void TfrmModificaTerapia::cambioRicettario()
{
    riempiTipologia(m_ssn->isChecked());
    // The pad change must count as an edit, since it also reset the prescription kind.
    SegnaModificato();
    aggiornaVisibilita();
}

void TfrmModificaTerapia::aggiornaVisibilita()
{
    const int modalita = m_modalita->currentIndex();
    // Modality 0 hides the principle, 1 hides the product and its class, and 2 shows all three
    // rows.
    m_campi->setRowVisible(m_rigaPrincipio, modalita != 0);
    m_campi->setRowVisible(m_rigaFarmaco, modalita != 1);
    m_campi->setRowVisible(m_rigaClasse, modalita != 1);
    mostraNota();
    m_campi->setRowVisible(m_tipoRicetta, m_ssn->isChecked());
    // Pieces are disabled only for the personal pad with prescription kind 1 ("Ripetibile"); the
    // SSN "Suggerita" with the same code keeps them enabled.
    m_pezzi->setEnabled(!(m_personale->isChecked() && m_tipologia->currentData().toInt() == 1));
    m_nGiorni->setEnabled(m_giorni->isChecked());
    m_esenzione->setEnabled(!m_reddito->isChecked());
}

void TfrmModificaTerapia::SceltaFarmaco()
{
    // Enter in the locked field does nothing once a product is chosen; the button still opens the
    // search to change it.
    if (m_prodotto > 0 && m_farmaco->isReadOnly() && sender() == m_farmaco)
        return;
    TServiziFarmaci *farmaci = Servizi::Farmaci();
    qint64 codice = 0;
    QString nome;
    // The search starts from the first word of the field: "ASPIRINA 500 mg" searches "ASPIRINA". A
    // missing service or a cancelled search leaves everything unchanged.
    if (!farmaci || !farmaci->SelezionaFarmaco(m_farmaco->text().section(QLatin1Char(' '), 0, 0), &codice, &nome))
        return;
    m_prodotto = codice;
    m_farmaco->setText(nome);
    m_farmaco->setReadOnly(true);
    // A new product drops the class chosen for the old one before its own info loads.
    m_classeScelta.clear();
    SegnaModificato();
    mostraInfo(codice);
    // Only a product with a note asks for the note choice. That dialog may change the class and
    // m_indiceNota, and the class is kept only when it differs from the catalogue's.
    if (!m_info.Nota1.isEmpty()) {
        QString classe = m_info.Classe;
        ScegliNotaCUF(classe, m_indiceNota, m_info.Nota1, m_info.Nota2, m_info.CodiceNota, this);
        if (classe != m_info.Classe)
            m_classeScelta = classe;
        mostraNota();
    }
}

void TfrmModificaTerapia::SceltaPrincipio()
{
    int codice = m_codicePA;
    QString nome = m_principio->text();
    // On cancel the key and the name stay as they were.
    if (!SelezionaPrincipioAttivo(codice, nome, this))
        return;
    m_codicePA = codice;
    m_principio->setText(nome);
    SegnaModificato();
}

void TfrmModificaTerapia::SceltaProblema()
{
    int id = m_problemaID;
    QString codice, descrizione;
    TServiziDiagnosi *diagnosi = Servizi::Diagnosi();
    if (!diagnosi || !diagnosi->SelezionaProblemaPaziente(id, codice, descrizione, this))
        return;
    m_problemaID = id;
    // The field shows "(code) description": code X with description Y reads "(X) Y".
    m_problema->setText(QStringLiteral("(") + codice + QStringLiteral(") ") + descrizione);
    SegnaModificato();
}

// Only the start date is checked here; the choices the modality needs are checked in Salva.
bool TfrmModificaTerapia::Valida() { return ScriviData(m_data, Tabella()); }

void TfrmModificaTerapia::ScriviCampi()
{
    FormModifica::ScriviCampi();
    RecordSet *t = Tabella();
    ImpostaCampo(t, QStringLiteral("IDFarmaco"), m_prodotto);
    ImpostaCampo(t, QStringLiteral("CodicePA"), m_codicePA);
    ImpostaCampo(t, QStringLiteral("ModalitaPrescrizione"), m_modalita->currentIndex());
    ImpostaCampo(t, QStringLiteral("IDCodiceCIM"), m_problemaID);
    t->setBool(QStringLiteral("RicettarioSSN"), m_ssn->isChecked());
    ImpostaCampo(t, QStringLiteral("Posologia"), m_posologia->currentText());
    t->setBool(QStringLiteral("Continuativa"), m_continuativa->isChecked());
    ImpostaCampo(t, QStringLiteral("TipologiaPrescrizione"), m_tipologia->currentData().toInt());
    // The prescription kind is stored only for the SSN pad; the personal pad stores an empty one.
    ImpostaCampo(t, QStringLiteral("TipoRicetta"), m_ssn->isChecked() ? m_tipoRicetta->currentText() : QString());
    ImpostaCampo(t, QStringLiteral("IDEsenzione"), m_esenzione->currentData().toInt());
    ImpostaCampo(t, QStringLiteral("ClasseSelezionata"), m_classeScelta);
    ImpostaCampo(t, QStringLiteral("IndiceNota"), m_indiceNota);
}

bool TfrmModificaTerapia::Salva()
{
    const int modalita = m_modalita->currentIndex();
    // Modality 0 needs a product, 1 a principle, and 2 both. Each missing one stops the save and
    // puts focus on its field.
    if (m_prodotto <= 0 && modalita != 1) {
        MessaggioDialogo(QStringLiteral("Selezionare un farmaco!"), mtAttenzione, mbOK);
        m_farmaco->setFocus();
        return false;
    }
    if (m_codicePA <= 0 && modalita != 0) {
        MessaggioDialogo(QStringLiteral("Selezionare un principio attivo!"), mtAttenzione, mbOK);
        m_principio->setFocus();
        return false;
    }
    // A non-empty reason from the date check blocks the save and is shown as it is.
    if (const QString motivo = DatiTerapie::ControllaDataInizio(m_data->data()); !motivo.isEmpty()) {
        MessaggioDialogo(motivo, mtAttenzione, mbOK);
        m_data->setFocus();
        return false;
    }
    if (!ScriviTabelle({Tabella()}))
        return false;
    // Read after the write, so a new prescription answers with the key the save assigned.
    m_id = Tabella()->value(QStringLiteral("IDTerapia")).toInt();
    return true;
}

int ApriModificaTerapia(int IDTerapia, int origine, const QString &didascalia, bool inserimentoVisibile, QWidget *parent)
{
    RecordSet terapia;
    // The table and its key are set before the open, so the record set knows which table and key
    // it works with.
    terapia.setTable(QStringLiteral("Terapie"), QStringLiteral("IDTerapia"));
    if (!LetturaRiuscita(DatiTerapie::ApriTerapia(&terapia, DBCartella(), IDTerapia), &terapia))
        return 0;
    // A positive key with no record means the prescription is gone, so no dialog opens.
    if (IDTerapia > 0 && terapia.isEmpty())
        return 0;
    TfrmModificaTerapia f(&terapia, origine, inserimentoVisibile, parent);
    f.setWindowTitle(didascalia);
    f.exec();
    // The key is returned only on confirmation; cancelling gives 0.
    return f.Confermato() ? f.IDTerapia() : 0;
}
