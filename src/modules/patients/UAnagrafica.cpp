/*
 * The demographics form of one patient, with its phones and photo. The constructor builds the
 * register row before the FormModifica base exists: the existing row, or one pending row with
 * defaults when the ID is 0. It then opens the phones linked to that row by IDPaziente, fills the
 * lookup lists and wires the controls. The overrides load the fields (CaricaCampi), check and copy
 * them into the row (Valida), write the search keys (ScriviCampi), store row and phones together
 * (Salva) or drop them (Scarta). The three municipality flags record which boxes were edited since
 * loading, so only those are looked up again. ApriSchedaAnagrafica runs the form modally and
 * returns the saved key or 0.
 */
#include "modules/patients/UAnagrafica.h"
#include "data/PazienteAperto.h"
#include "ui_UAnagrafica.h"

#include "modules/patients/Anagrafica.h"
#include "modules/patients/DatiAnagrafici.h"
#include "modules/patients/RicercaPazienti.h"
#include "modules/patients/UCodiceFiscale.h"
#include "modules/patients/UTelefono.h"
#include "ui/Aiuto.h"
#include "ui/LimiteColonna.h"
#include "ui/MessaggioDialogo.h"
#include "core/Orologio.h"
#include "core/UCommon.h"
#include "ui/UCommonUI.h"
#include "core/UConfig.h"
#include "core/UGlobal.h"
#include "ui/Archivio.h"
#include "ui/CampiCollegati.h"
#include "ui/FinestraPrincipale.h"
#include "ui/Griglia.h"
#include "ui/ListaDettaglio.h"
#include "ui/PazienteCorrente.h"
#include "ui/Servizi.h"
#include "data/RecordSetModel.h"
#include "data/UDatiStile.h"

#include <QCompleter>
#include <tuple>
#include <QImageReader>
#include <QStringListModel>


namespace {
// The connection used for the states of birth and for the birthplace code.
QSqlDatabase standards() { return DBStandards(); }
}

// m_creazione is true only for ID 0. The row comes from apriTabella before the base is built, so
// it has no parent until setParent below.
TfrmAnagrafica::TfrmAnagrafica(int IDPaziente, QWidget *parent)
    : FormModifica(apriTabella(IDPaziente), false, parent), ui(new Ui::TfrmAnagrafica), m_creazione(IDPaziente == 0),
      m_telefoni(new RecordSet(this)), m_modelloTelefoni(new RecordSetModel(m_telefoni, this)),
      m_stati(new QStringListModel(this))
{
    // Parenting the row to the form deletes it together with the form.
    Tabella()->setParent(this);
    ui->setupUi(this);
    setObjectName(QStringLiteral("frmAnagrafica"));
    Aiuto::ImpostaArgomento(this, 4);

    m_telefoni->setObjectName(QStringLiteral("TabTelefono"));
    // A negative ID reads phones as for key 0, the same as a new patient.
    LetturaRiuscita(ApriTelefoni(m_telefoni, qMax(IDPaziente, 0)), m_telefoni);
    // The phones of a new patient take its key when both are written.
    m_telefoni->setMasterLink(Tabella(), QStringLiteral("IDPaziente"));
    m_modelloTelefoni->addColumn(QStringLiteral("Tipo"), QStringLiteral("Tipo"));
    m_modelloTelefoni->addColumn(QStringLiteral("Numero"), QStringLiteral("Numero"));
    m_modelloTelefoni->addColumn(QStringLiteral("Reperibile"), QStringLiteral("Reperibile"));
    // The grid is for display only; phones change through the detail dialog opened by
    // m_dettaglioTelefoni.
    m_modelloTelefoni->setReadOnly(true);
    // Built before PreparaGriglia and collega, whose handlers call it. It gets the editor
    // (apriTelefono), the hook that marks the form modified, and the delete confirmation text.
    m_dettaglioTelefoni = new ListaDettaglio(this, m_telefoni, [this](bool nuovo) { return apriTelefono(nuovo); },
                                             [this] { SegnaModificato(); },
                                             {QString(), QStringLiteral("Vuoi eliminare il numero selezionato?")});
    PreparaGriglia(ui->grTelefoni, m_modelloTelefoni, [this] { m_dettaglioTelefoni->Apri(); });

    riempiElenchi();
    collega();
    Prepara();
    // A new patient starts out marked as modified.
    SegnaModificato(m_creazione);
    ui->pcAnagrafica->setCurrentIndex(DatiPrincipali);
}

TfrmAnagrafica::~TfrmAnagrafica() { delete ui; }

// Static, because it runs while the base class is still being constructed. When ApriRigaAnagrafica
// fails, the row is returned as it is, and ApriSchedaAnagrafica reports it as not open.
RecordSet *TfrmAnagrafica::apriTabella(int IDPaziente)
{
    auto *t = new RecordSet;
    t->setObjectName(QStringLiteral("Tabanagrafica"));
    if (!ApriRigaAnagrafica(t, IDPaziente))
        return t;
    if (IDPaziente == 0) {
        // For a new patient: the logged-in doctor, male, assistance type 1, TDP 0 (which
        // CaricaCampi shows as "not registered"), and 0 or empty in the other columns. These are
        // set before append creates the pending row.
        const QList<QPair<const char *, QVariant>> iniziali = {
            {"ID_Citta_Nascita", 0}, {"IDMedico", IDMedicoCorrente}, {"Residenza_ID_Citta", 0}, {"ID_Religione", 0},
            {"ID_Stato_civile", 0}, {"Professione", QString()}, {"ID_Grado_istruzione", 0}, {"ID_Citta_Decesso", 0},
            {"Deceduto", false}, {"ASL_revoca", false}, {"Maschio", true}, {"IDTipoAssistenza", 1}, {"TDP", 0}};
        for (const auto &v : iniziali)
            t->setDefaultValue(QString::fromLatin1(v.first), v.second);
        t->append();
    }
    return t;
}

bool TfrmAnagrafica::Trovato() const { return !Tabella()->isEmpty(); }

// 0 when there is no row. For a new patient it is whatever the pending row holds until it is
// written.
int TfrmAnagrafica::IDPaziente() const { return Trovato() ? Tabella()->value(QStringLiteral("IDPaziente")).toInt() : 0; }

// Clamped to the three Pagina values; for example, 5 opens AltriDati and -1 opens DatiPrincipali.
void TfrmAnagrafica::ImpostaPagina(int pagina) { ui->pcAnagrafica->setCurrentIndex(qBound(0, pagina, 2)); }

// A list that cannot be read is reported, and the form still opens with that list empty.
void TfrmAnagrafica::riempiElenchi()
{
    for (QLineEdit *e : {ui->edComuneNascita, ui->edComuneResidenza, ui->edComuneDecesso})
        ImpostaCompletamentoComuni(e);
    QString errore;
    const std::optional<QStringList> stati = NomiStati(&errore);
    LetturaRiuscita(stati.has_value(), QStringLiteral("gli stati esteri"), errore);
    m_stati->setStringList(stati.value_or(QStringList()));
    // Built on m_stati, so a state added in validaStato is offered at once. Matching ignores case.
    auto *c = new QCompleter(m_stati, ui->edStatoNascita);
    c->setCaseSensitivity(Qt::CaseInsensitive);
    ui->edStatoNascita->setCompleter(c);

    RiempiElenco(ui->cbProvASL, ElencoProvince(&errore), QStringLiteral("le province"), errore);
    RiempiElenco(ui->cbGradoIstruzione, GradiIstruzione(&errore), QStringLiteral("i gradi di istruzione"), errore);
    RiempiElenco(ui->cbTipoAssistenza, TipologieAssistenza(&errore), QStringLiteral("le tipologie di assistenza"), errore);
    RiempiElenco(ui->cbMedico, ElencoMedici(&errore), QStringLiteral("i medici"), errore);
}

void TfrmAnagrafica::collega()
{
    connect(ui->btCalcola, &QPushButton::clicked, this, &TfrmAnagrafica::Calcola);
    m_dettaglioTelefoni->Collega(this, "btNuovoTelefono", "btModificaTelefono", "btEliminaTelefono");
    connect(ui->btFoto, &QPushButton::clicked, this, &TfrmAnagrafica::apriFoto);
    connect(ui->btStampaConsenso, &QPushButton::clicked, this, [] { StampaModuloConsenso(); });
    connect(ui->edDataNascita, &QLineEdit::textChanged, this, &TfrmAnagrafica::aggiornaEta);
    // Shared by the three municipality boxes. A change made while CaricaCampi is filling the boxes
    // is ignored. Otherwise the box's flag is set, and the province label, when one is passed,
    // shows the abbreviation if frmDatiStile is set.
    auto comune = [this](QLineEdit *e, QLabel *provincia, bool *cambiato) {
        connect(e, &QLineEdit::textChanged, this, [this, provincia, cambiato](const QString &nome) {
            if (m_caricamento)
                return;
            *cambiato = true;
            if (provincia && frmDatiStile)
                provincia->setText(SiglaProvinciaComune(nome));
        });
    };
    comune(ui->edComuneNascita, ui->lbProvNascita, &m_cambiatoNascita);
    comune(ui->edComuneResidenza, ui->lbProvResidenza, &m_cambiatoResidenza);
    comune(ui->edComuneDecesso, nullptr, &m_cambiatoDecesso);
    // CaricaCampi repeats this enabling, because setting a checkbox to the state it already has
    // emits no toggled.
    connect(ui->DBDeceduto, &QCheckBox::toggled, this, [this](bool on) {
        ui->edDataDecesso->setEnabled(on);
        ui->edComuneDecesso->setEnabled(on);
    });
    connect(ui->DBRevoca, &QCheckBox::toggled, ui->edDataRevoca, &QWidget::setEnabled);
    // textEdited fires only for the user's typing, not for setText, so uppercasing does not
    // trigger itself. The cursor is saved because setText would move it to the end.
    connect(ui->DBCodiceFiscale, &QLineEdit::textEdited, this, [this](const QString &testo) {
        const int cursore = ui->DBCodiceFiscale->cursorPosition();
        ui->DBCodiceFiscale->setText(testo.toUpper());
        // Still the user's typing: the box is not moved back to its start afterwards.
        ui->DBCodiceFiscale->setModified(true);
        ui->DBCodiceFiscale->setCursorPosition(cursore);
    });
}

// Uses the displayed text, so the age follows the typing before the date is validated.
void TfrmAnagrafica::aggiornaEta() { ui->lbEta->setText(EtaAnagrafica(ui->edDataNascita->displayText(), Orologio::Oggi())); }

// Nothing is loaded when there is no row. m_caricamento stays set for the whole load, so the
// municipality handlers do not mark the boxes as changed.
void TfrmAnagrafica::CaricaCampi()
{
    RecordSet *t = Tabella();
    if (t->isEmpty())
        return;
    m_caricamento = true;
    FormModifica::CaricaCampi();
    (t->valueBool(QStringLiteral("Maschio")) ? ui->rbMaschio : ui->rbFemmina)->setChecked(true);
    aggiornaEta();
    // Only a positive ID is looked up. A failed lookup is reported and leaves the box empty.
    const int stato = t->value(QStringLiteral("ID_Stato_Nascita")).toInt();
    if (stato > 0) {
        QString errore;
        const std::optional<TStato> s = StatoDaID(standards(), stato, &errore);
        LetturaRiuscita(s.has_value(), QStringLiteral("lo stato di nascita"), errore);
        ui->edStatoNascita->setText(s ? s->Descrizione : QString());
    } else {
        ui->edStatoNascita->clear();
    }
    // Each municipality column is shown in its box together with its province label.
    const QList<std::tuple<const char *, QLineEdit *, QLabel *>> comuni = {
        {"ID_Citta_Nascita", ui->edComuneNascita, ui->lbProvNascita},
        {"Residenza_ID_Citta", ui->edComuneResidenza, ui->lbProvResidenza},
        {"ID_Citta_Decesso", ui->edComuneDecesso, ui->lbProvDecesso}};
    for (const auto &[colonna, edit, provincia] : comuni) {
        MostraComune(t->value(QString::fromLatin1(colonna)).toInt(), edit, provincia);
    }
    const int consenso = t->value(QStringLiteral("TDP")).toInt();
    (consenso == 1 ? ui->rbTDPConcesso : consenso == 2 ? ui->rbTDPNonConcesso : ui->rbTDPNonRegistrato)->setChecked(true);
    const bool deceduto = ui->DBDeceduto->isChecked();
    ui->edDataRevoca->setEnabled(ui->DBRevoca->isChecked());
    ui->edDataDecesso->setEnabled(deceduto);
    ui->edComuneDecesso->setEnabled(deceduto);
    CaricaFoto();
    // Cleared last, so that in Valida only the municipalities edited after loading are checked and
    // rewritten.
    m_cambiatoNascita = m_cambiatoResidenza = m_cambiatoDecesso = false;
    m_caricamento = false;
}

void TfrmAnagrafica::imposta(const QString &colonna, const QVariant &valore) { ImpostaCampo(Tabella(), colonna, valore); }

// Shows the page of the field, warns, focuses the field and returns false, so that callers can
// return its result directly.
bool TfrmAnagrafica::rifiuta(const QString &messaggio, int pagina, QWidget *campo)
{
    ui->pcAnagrafica->setCurrentIndex(pagina);
    MessaggioDialogo(messaggio, mtAttenzione, mbOK);
    campo->setFocus();
    return false;
}

// On success the parsed date goes into the column through imposta. Otherwise the warning names the
// field and its page is shown.
bool TfrmAnagrafica::validaData(CampoData *campo, const QString &nome, const QString &colonna, int pagina)
{
    if (ImpostaCampoData(campo, [this, colonna](const QVariant &v) { imposta(colonna, v); return true; }, true))
        return true;
    return rifiuta(QStringLiteral("La ") + nome + QStringLiteral(" immessa non è valida, inserire una data valida!"),
                   pagina, campo);
}

// When ControllaComune rejects the name, only the page and the focus change here. On success the
// ID it found is stored.
bool TfrmAnagrafica::validaComune(QLineEdit *campo, QWidget *provincia, const QString &colonna, int pagina)
{
    int id = 0;
    if (!ControllaComune(campo, provincia, id)) {
        ui->pcAnagrafica->setCurrentIndex(pagina);
        campo->setFocus();
        return false;
    }
    imposta(colonna, id);
    return true;
}

// An empty box stores 0. A name that is not in the archive is added only after the user confirms.
bool TfrmAnagrafica::validaStato()
{
    const QString nome = ui->edStatoNascita->text().trimmed();
    int id = 0;
    if (!nome.isEmpty()) {
        auto fallisci = [this] {
            ui->pcAnagrafica->setCurrentIndex(DatiPrincipali);
            ui->edStatoNascita->setFocus();
            return false;
        };
        // A state that could not be looked up is not a new one: nothing is added twice.
        QString errore;
        const std::optional<TStato> trovato = TrovaStato(standards(), nome, &errore);
        if (!LetturaRiuscita(trovato.has_value(), QStringLiteral("gli stati esteri"), errore))
            return fallisci();
        id = trovato->ID;
        // A lookup that succeeded with ID 0 means the name is not in the archive.
        if (id == 0) {
            if (MessaggioDialogo(QStringLiteral("Lo stato di nascita inserito non è presente nell'archivio si vuole "
                                                "procedere con l'inserimento ?"),
                                 mtConferma, mbYesNo)
                != mrYes)
                return fallisci();
            id = AggiungiStato(standards(), nome, &errore);
            if (id == 0) {
                MessaggioDialogo(QStringLiteral("Impossibile salvare lo stato di nascita: ") + errore, mtErrore, mbOK);
                return fallisci();
            }
            // The new name joins the completer's list, which is kept sorted without regard to
            // case.
            QStringList stati = m_stati->stringList();
            stati << nome;
            stati.sort(Qt::CaseInsensitive);
            m_stati->setStringList(stati);
        }
    }
    imposta(QStringLiteral("ID_Stato_Nascita"), id);
    return true;
}

// The checks run in this order and stop at the first failure. Values already passed to imposta
// stay in the pending row until Scarta or the next save.
bool TfrmAnagrafica::Valida()
{
    if (!Trovato())
        return false;
    imposta(QStringLiteral("Maschio"), ui->rbMaschio->isChecked());
    imposta(QStringLiteral("TDP"), ui->rbTDPConcesso->isChecked() ? 1 : ui->rbTDPNonConcesso->isChecked() ? 2 : 0);
    if (!validaData(ui->edDataNascita, QStringLiteral("data di nascita"), QStringLiteral("Data_nascita"), DatiPrincipali))
        return false;
    aggiornaEta();
    // A municipality is checked only when its box was edited since loading, so an untouched one
    // keeps its stored ID.
    if (m_cambiatoNascita
        && !validaComune(ui->edComuneNascita, ui->lbProvNascita, QStringLiteral("ID_Citta_Nascita"), DatiPrincipali))
        return false;
    if (!validaStato())
        return false;
    if (m_cambiatoResidenza
        && !validaComune(ui->edComuneResidenza, ui->lbProvResidenza, QStringLiteral("Residenza_ID_Citta"), DatiPrincipali))
        return false;
    const QString cap = ErroreCAP(ui->DBCAP->text());
    if (!cap.isEmpty())
        return rifiuta(cap, DatiPrincipali, ui->DBCAP);
    if (m_cambiatoDecesso
        && !validaComune(ui->edComuneDecesso, ui->lbProvDecesso, QStringLiteral("ID_Citta_Decesso"), AltriDati))
        return false;
    if (!validaData(ui->edDataDecesso, QStringLiteral("data del decesso"), QStringLiteral("Data_decesso"), AltriDati))
        return false;
    // Only the length is checked; for example, a 15-character code is refused.
    if (ui->DBCodiceFiscale->text().size() != 16)
        return rifiuta(QStringLiteral("Il Codice Fiscale deve contenere 16 caratteri"), DatiSSN, ui->DBCodiceFiscale);
    // Because of &&, the revocation date is checked only when the registration date passes.
    return validaData(ui->edDataIscrizione, QStringLiteral("data di iscrizione"), QStringLiteral("ASL_data_iscrizione"),
                      DatiSSN)
           && validaData(ui->edDataRevoca, QStringLiteral("data della revoca"), QStringLiteral("ASL_data_revoca"), DatiSSN);
}

void TfrmAnagrafica::ScriviCampi()
{
    FormModifica::ScriviCampi();
    // Runs after the base has written the names and the tax code, so the folded keys match the new
    // values.
    RicercaPazienti::ScriviChiavi(*Tabella());
}

bool TfrmAnagrafica::Salva()
{
    // A value made only of blanks counts as missing.
    if (ui->DBNome->text().trimmed().isEmpty())
        return rifiuta(QStringLiteral("Inserire il nome del paziente"), DatiPrincipali, ui->DBNome);
    if (ui->DBCognome->text().trimmed().isEmpty())
        return rifiuta(QStringLiteral("Inserire il cognome del paziente"), DatiPrincipali, ui->DBCognome);
    if (ui->edDataNascita->vuoto())
        return rifiuta(QStringLiteral("Inserire la data di nascita del paziente"), DatiPrincipali, ui->edDataNascita);
    // The patient's row and phones: all written, or nothing and everything still here.
    if (!ScriviTabelle({Tabella(), m_telefoni}))
        return false;
    // For an existing patient, this reloads the current patient's data, whichever patient that is,
    // when frmDatiStile is set and a patient is current.
    if (!m_creazione && frmDatiStile && TPazienteCorrente::Istanza()->IDPaziente() > 0) {
        QString errore;
        LetturaRiuscita(DatiPaziente().ApriPaziente(TPazienteCorrente::Istanza()->IDPaziente(), &errore), QStringLiteral("i dati del paziente"),
                        errore);
    }
    return true;
}

QString TfrmAnagrafica::MessaggioNonTrovato() const { return QStringLiteral("Paziente non trovato!"); }

void TfrmAnagrafica::Scarta()
{
    // The phones are dropped before the row they are linked to.
    m_telefoni->discard();
    Tabella()->discard();
}

void TfrmAnagrafica::Calcola()
{
    auto ferma = [](const QString &messaggio) { MessaggioDialogo(messaggio, mtPersonalizzato, mbOK); };
    if (ui->DBCognome->text().trimmed().isEmpty())
        return ferma(QStringLiteral("Non è stato inserito il cognome del paziente."));
    if (ui->DBNome->text().trimmed().isEmpty())
        return ferma(QStringLiteral("Non è stato inserito il nome del paziente."));
    // If the date cannot be parsed, it stops here without a message of its own.
    if (!ImpostaCampoData(ui->edDataNascita, [this](const QVariant &v) {
            imposta(QStringLiteral("Data_nascita"), v);
            return true;
        }))
        return;
    // A date that parses can still be empty, so emptiness is checked separately.
    if (ui->edDataNascita->vuoto())
        return ferma(QStringLiteral("Non è stata inserita la data di nascaita del paziente."));
    QString luogo, codice;
    const QString errore =
        LuogoNascitaCodiceFiscale(ui->edComuneNascita->text(), ui->edStatoNascita->text(), standards(), luogo, codice);
    if (!errore.isEmpty())
        return ferma(errore);
    TfrmCodiceFiscale f(ui->DBCognome->text(), ui->DBNome->text(), ui->rbMaschio->isChecked(), ui->edDataNascita->data(),
                        luogo, codice, this);
    // Only an accepted code that differs from the box replaces it and marks the form modified.
    if (f.exec() == QDialog::Accepted && f.Codice() != ui->DBCodiceFiscale->text()) {
        ui->DBCodiceFiscale->setText(f.Codice());
        SegnaModificato();
    }
    // The box's text goes to the column even when the dialog was cancelled.
    imposta(QStringLiteral("ASL_codice_fiscale"), ui->DBCodiceFiscale->text());
}

// A new phone starts with empty fields and the type "Casa". The row is appended only after the
// dialog is accepted, so cancelling adds nothing.
bool TfrmAnagrafica::apriTelefono(bool nuovo)
{
    auto campo = [this, nuovo](const char *nome) {
        return nuovo ? QString() : m_telefoni->value(QString::fromLatin1(nome)).toString();
    };
    TfrmTelefono f(campo("Numero"), nuovo ? QStringLiteral("Casa") : campo("Tipo"), campo("Reperibile"), this);
    if (f.exec() != QDialog::Accepted)
        return false;
    if (nuovo) {
        m_telefoni->append();
        m_telefoni->setValue(QStringLiteral("IDPaziente"), Tabella()->value(QStringLiteral("IDPaziente")));
    }
    // A type of 0 or less is stored as null.
    m_telefoni->setValue(QStringLiteral("IDTipo"), f.IdTipo() > 0 ? QVariant(f.IdTipo()) : QVariant());
    m_telefoni->setValue(QStringLiteral("Numero"), f.Numero());
    m_telefoni->setValue(QStringLiteral("Reperibile"), f.Reperibile());
    return true;
}

void TfrmAnagrafica::EliminaTelefono() { m_dettaglioTelefoni->Elimina(); }

void TfrmAnagrafica::CaricaFoto()
{
    // A new patient has no key yet, so no photo file name either.
    const int id = IDPaziente();
    // The name stays empty without a saved key, without Config, or when FileFotoPaziente returns
    // none.
    m_fileFoto = id > 0 && Config ? FileFotoPaziente(CartellaFotoAnagrafe(), id, Config->FormatoImmagini) : QString();
    QImage immagine;
    if (!m_fileFoto.isEmpty()) {
        QImageReader lettore(m_fileFoto);
        // Applies the orientation stored in the image's metadata.
        lettore.setAutoTransform(true);
        immagine = lettore.read();
    }
    // A missing or unreadable file clears the picture. A readable one is scaled to the label's
    // minimum size, keeping its proportions.
    ui->imgFoto->setPixmap(immagine.isNull() ? QPixmap()
                                             : QPixmap::fromImage(immagine.scaled(ui->imgFoto->minimumSize(),
                                                                                  Qt::KeepAspectRatio,
                                                                                  Qt::SmoothTransformation)));
    ui->btFoto->setText(m_fileFoto.isEmpty() ? QStringLiteral("Imposta Foto") : QStringLiteral("Modifica Foto"));
    // The photo is taken and edited by the pictures' service, once the program has one.
    ui->btFoto->setEnabled(id > 0 && Servizi::Immagini());
}

// An existing photo is edited in place. Otherwise a new one is captured into the photo folder,
// named after the ID with the configured image format.
void TfrmAnagrafica::apriFoto()
{
    const int id = IDPaziente();
    if (id <= 0 || !Config)
        return;
    TServiziImmagini *immagini = Servizi::Immagini();
    if (!immagini)
        return;
    if (!m_fileFoto.isEmpty())
        immagini->ModificaFoto(m_fileFoto, this);
    else
        immagini->AcquisisciFoto(CartellaFotoAnagrafe() + QLatin1Char('/') + QString::number(id) + QLatin1Char('.')
                                     + Config->FormatoImmagini,
                                 this);
    // Reloads the photo to show the result and to relabel the button.
    CaricaFoto();
}

// Returns 0 when the row cannot be read, the patient is not found, or the form is cancelled or not
// confirmed. Otherwise it returns the patient's key.
int ApriSchedaAnagrafica(int IDPaziente, int pagina, QWidget *parent)
{
    TfrmAnagrafica f(IDPaziente, parent);
    if (!f.Tabella()->isOpen()) {
        MessaggioDialogo(QStringLiteral("Impossibile leggere i dati del paziente: ") + f.Tabella()->lastError(), mtErrore, mbOK);
        return 0;
    }
    if (!f.Trovato()) {
        MessaggioDialogo(QStringLiteral("Paziente non trovato!"), mtAttenzione, mbOK);
        return 0;
    }
    f.ImpostaPagina(pagina);
    CentraForm(&f);
    if (f.exec() != QDialog::Accepted || !f.Confermato())
        return 0;
    const int id = f.IDPaziente();
    // Made current once the form is gone, so that the consent question that may
    // follow opens its own demographics over the main window.
    if (IDPaziente == 0)
        ImpostaPazienteCorrente(id);
    return id;
}

void ApriAnagrafica()
{
    if (!ControllaSelezionePaziente())
        return;
    // The ID is read before the patient forms close.
    const int id = TPazienteCorrente::Istanza()->IDPaziente();
    // If closing the forms is refused, nothing is opened.
    if (!ChiudiFormPazienti())
        return;
    ApriSchedaAnagrafica(id, TfrmAnagrafica::DatiPrincipali, WidgetPrincipale());
    // Done whether or not the edit was confirmed.
    ImpostaPazienteCorrente(id);
}
