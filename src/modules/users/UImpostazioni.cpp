/*
 * A settings dialog for the local configuration (Config) and for the archive-wide invoicing data
 * (GlobalConfig). Config holds the archive folder, the archive kind and its PostgreSQL server, the
 * reminder days and the image format; the invoicing data sits on a page shown only when
 * ElencoComuni is set. Aggiorna saves both parts and clears the modified mark only when both
 * succeed. While the clinical database is open, a new archive folder is only recorded for the next
 * start. The two server buttons copy an empty archive, or the chosen folder, to the server through
 * Trasferimento and show a progress dialog. Only the administrator may switch pages.
 */
#include "modules/users/UImpostazioni.h"
#include "ui_UImpostazioni.h"

#include "ui/UCercaCartella.h"
#include "ui/MessaggioDialogo.h"
#include "core/UConfig.h"
#include "core/UGlobal.h"
#include "data/UDatiStile.h"
#include "ui/CampiCollegati.h"

#include "data/TrasferimentoArchivio.h"

#include <QFileInfo>
#include <QProgressDialog>
#include <QKeyEvent>
#include <QSqlDatabase>

namespace {
// True only when a connection named cnCartellaClinica exists and is open; the false argument keeps
// the lookup from trying to open it.
bool clinicaConnessa()
{
    return QSqlDatabase::contains(QStringLiteral("cnCartellaClinica"))
           && QSqlDatabase::database(QStringLiteral("cnCartellaClinica"), false).isOpen();
}
}

TfrmImpostazioni::TfrmImpostazioni(QWidget *parent) : FormModifica(nullptr, false, parent), ui(new Ui::TfrmImpostazioni)
{
    ui->setupUi(this);
    setObjectName(QStringLiteral("frmImpostazioni"));
    ui->lbArchivi->setText(QStringLiteral("Percorso della cartella \"") + NomeCartellaArchiviPredefinita() + QLatin1Char('"'));

    // A folder already chosen for the next start is the one to show and to keep.
    m_archivioIniziale = Config->ArchiviProssimoAvvio.isEmpty() ? Config->Archivi : Config->ArchiviProssimoAvvio;
    ui->edArchivi->setText(m_archivioIniziale);
    ui->seGiorniScadenze->setValue(Config->SegnalaScadenzeGiorniPrima);
    ui->cbFormatoImmagini->addItems({QStringLiteral("jpg"), QStringLiteral("tiff"), QStringLiteral("bmp"),
                                     QStringLiteral("gif"), QStringLiteral("png")});
    const int formato = ui->cbFormatoImmagini->findText(Config->FormatoImmagini.toLower());
    // A saved format that is not one of the five, compared in lower case, falls back to the first
    // one, jpg.
    ui->cbFormatoImmagini->setCurrentIndex(formato >= 0 ? formato : 0);

    ui->rbServerPostgreSQL->setChecked(Config->TipoArchivio == TConfig::ServerPostgreSQL);
    // Any archive type other than the server one is shown as local.
    ui->rbArchivioLocale->setChecked(!ui->rbServerPostgreSQL->isChecked());
    ui->edServerHost->setText(Config->ServerHost);
    ui->seServerPorta->setValue(Config->ServerPorta);
    ui->edServerDatabase->setText(Config->ServerDatabase);
    ui->edServerUtente->setText(Config->ServerUtente);
    abilitaServer();

    ImpostaCompletamentoComuni(ui->edComune);
    // Page 1 is hidden while ElencoComuni is not set; aggiornaFatturazione then skips it.
    if (!ElencoComuni)
        ui->pcPagine->setTabVisible(1, false);

    ui->cbFatturazioneCentralizzata->setChecked(GlobalConfig->FatturazioneCentralizzata);
    ui->edRagioneSociale->setText(GlobalConfig->RagioneSociale);
    ui->edIndirizzo->setText(GlobalConfig->Indirizzo);
    ui->edCivico->setText(GlobalConfig->NumeroCivico);
    ui->edCAP->setText(GlobalConfig->Cap);
    ui->edPIVA->setText(GlobalConfig->PIVA);
    ui->edCF->setText(GlobalConfig->CF);
    ui->edTelefono->setText(GlobalConfig->Telefono);
    MostraComune(GlobalConfig->IDComune, ui->edComune, ui->edProv);
    // Set here because toggled fires only on a change, and loading a value the box already has
    // would not emit it.
    ui->gbDatiFatturazione->setEnabled(ui->cbFatturazioneCentralizzata->isChecked());
    ui->pcPagine->setCurrentIndex(0);

    connect(ui->cbFatturazioneCentralizzata, &QCheckBox::toggled, ui->gbDatiFatturazione, &QWidget::setEnabled);
    // Only the archive folder makes the form ask before closing.
    connect(ui->edArchivi, &QLineEdit::textEdited, this, [this] { SegnaModificato(); });
    // Enter in the folder box browses; it must not go on to the default button.
    ui->edArchivi->installEventFilter(this);
    connect(ui->btSfoglia, &QToolButton::clicked, this, &TfrmImpostazioni::sfoglia);
    connect(ui->rbServerPostgreSQL, &QRadioButton::toggled, this, [this] {
        abilitaServer();
        SegnaModificato();
    });
    for (QLineEdit *e : {ui->edServerHost, ui->edServerDatabase, ui->edServerUtente})
        connect(e, &QLineEdit::textEdited, this, [this] { SegnaModificato(); });
    connect(ui->seServerPorta, &QSpinBox::valueChanged, this, [this] { SegnaModificato(); });
    connect(ui->btCreaArchivioServer, &QPushButton::clicked, this,
            [this] { copiaSulServer(CartellaArchivioVuoto(), QStringLiteral("Crea archivio sul server")); });
    connect(ui->btTrasferisciServer, &QPushButton::clicked, this, [this] {
        copiaSulServer(ui->edArchivi->text().trimmed(), QStringLiteral("Trasferisci archivio sul server"));
    });
    connect(ui->pcPagine, &QTabWidget::currentChanged, this, [this](int pagina) {
        // The tab has already changed when currentChanged arrives. A refused switch sets the index
        // back, which emits currentChanged again with m_paginaCorrente; this test ignores that
        // second call.
        if (pagina == m_paginaCorrente)
            return;
        if (TipoUtente != tuAmministratore) {
            MessaggioDialogo(QStringLiteral("Le impostazioni generali possono essere modificate solo dall'ammiistratore."),
                             mtPersonalizzato, mbOK);
            ui->pcPagine->setCurrentIndex(m_paginaCorrente);
            return;
        }
        m_paginaCorrente = pagina;
    });
    connect(ui->edComune, &QLineEdit::textChanged, this, [this](const QString &nome) {
        ui->edProv->setText(SiglaProvinciaComune(nome));
    });
    Prepara(Modifiche::DalForm);
}

TfrmImpostazioni::~TfrmImpostazioni() { delete ui; }

bool TfrmImpostazioni::eventFilter(QObject *o, QEvent *e)
{
    // Returning true consumes the key, so Return or Enter in the folder box browses and never
    // reaches the default button.
    if (o == ui->edArchivi && e->type() == QEvent::KeyPress) {
        const int tasto = static_cast<QKeyEvent *>(e)->key();
        if (tasto == Qt::Key_Return || tasto == Qt::Key_Enter) {
            sfoglia();
            return true;
        }
    }
    return FormModifica::eventFilter(o, e);
}

void TfrmImpostazioni::sfoglia()
{
    const QString scelta = TfrmCercaCartella::Scegli(ui->edArchivi->text().trimmed(), this);
    if (!scelta.isEmpty()) {
        ui->edArchivi->setText(scelta);
        SegnaModificato();
    }
}

Connessione::Server TfrmImpostazioni::server() const
{
    Connessione::Server s;
    s.host = ui->edServerHost->text().trimmed();
    s.porta = ui->seServerPorta->value();
    s.database = ui->edServerDatabase->text().trimmed();
    s.utente = ui->edServerUtente->text().trimmed();
    return s;
}

void TfrmImpostazioni::abilitaServer()
{
    const bool suServer = ui->rbServerPostgreSQL->isChecked();
    for (QWidget *w : std::initializer_list<QWidget *>{ui->edServerHost, ui->seServerPorta, ui->edServerDatabase,
                                                       ui->edServerUtente, ui->btCreaArchivioServer,
                                                       ui->btTrasferisciServer})
        w->setEnabled(suServer);
}

bool TfrmImpostazioni::controllaServer()
{
    // The database is checked before the user, and the first one that is empty takes the focus.
    // The host is not required here.
    QLineEdit *mancante = ui->edServerDatabase->text().trimmed().isEmpty() ? ui->edServerDatabase
                          : ui->edServerUtente->text().trimmed().isEmpty()   ? ui->edServerUtente
                                                                             : nullptr;
    if (!mancante)
        return true;
    MessaggioDialogo(QStringLiteral("Indicare il database e l'utente del server PostgreSQL."), mtAttenzione, mbOK);
    mancante->setFocus();
    return false;
}

void TfrmImpostazioni::copiaSulServer(const QString &cartella, const QString &titolo)
{
    if (!controllaServer())
        return;
    // An empty cancel text shows no cancel button. The range 0..1 holds until the first callback
    // sets the real number of tables.
    QProgressDialog avanzamento(titolo + QStringLiteral("..."), QString(), 0, 1, this);
    avanzamento.setObjectName(QStringLiteral("frmAvanzamentoServer"));
    avanzamento.setWindowTitle(titolo);
    avanzamento.setWindowModality(Qt::WindowModal);
    // A zero duration shows the dialog at once instead of after the usual delay.
    avanzamento.setMinimumDuration(0);
    // Wide enough for the whole title and the longest table name.
    avanzamento.setMinimumWidth(avanzamento.fontMetrics().horizontalAdvance(titolo) * 2 + 120);
    const Trasferimento::Esito esito = Trasferimento::TrasferisciArchivioSulServer(
        cartella, server(), [&avanzamento](int fatte, int totale, const QString &tabella) {
            avanzamento.setMaximum(totale);
            avanzamento.setValue(fatte);
            avanzamento.setLabelText(tabella);
        });
    avanzamento.close();
    if (!esito.riuscito) {
        QStringList diverse;
        // Lists each table whose counts differ, e.g. "public.Pazienti: 10 righe locali, 9 sul
        // server".
        for (const Trasferimento::Tabella &t : esito.tabelle)
            if (!t.Uguale())
                diverse << QStringLiteral("%1.%2: %3 righe locali, %4 sul server")
                               .arg(t.schema, t.nome).arg(t.righeLocali).arg(t.righeServer);
        MessaggioDialogo(esito.messaggio + (diverse.isEmpty() ? QString() : QStringLiteral("\n") + diverse.join(QLatin1Char('\n'))),
                         mtErrore, mbOK);
        return;
    }
    // Rows are summed in qint64 across every copied table for the success message.
    qint64 righe = 0;
    for (const Trasferimento::Tabella &t : esito.tabelle)
        righe += t.righeServer;
    // The message is informational when the role was created, and a warning otherwise.
    MessaggioDialogo(QStringLiteral("Archivio copiato sul server %1: %2 tabelle, %3 righe; conteggi e firme delle "
                                    "tabelle uguali.\n\n")
                             .arg(server().Nome())
                             .arg(esito.tabelle.size())
                             .arg(righe)
                         + esito.ruolo,
                     esito.ruoloCreato ? mtInformazione : mtAttenzione, mbOK);
}

bool TfrmImpostazioni::aggiornaArchivio()
{
    const bool suServer = ui->rbServerPostgreSQL->isChecked();
    if (suServer && !controllaServer())
        return false;
    const QString tipo = suServer ? TConfig::ServerPostgreSQL : TConfig::ArchivioLocale;
    const Connessione::Server s = server();
    // A change means a different archive kind or, on a server, a different host, port, database or
    // user. Edits to the server boxes do not count while the archive is local, although they are
    // still stored.
    const bool serverCambiato = tipo != Config->TipoArchivio
                                || (suServer && (s.host != Config->ServerHost || s.porta != Config->ServerPorta
                                                 || s.database != Config->ServerDatabase || s.utente != Config->ServerUtente));
    Config->TipoArchivio = tipo;
    Config->ServerHost = s.host;
    Config->ServerPorta = s.porta;
    Config->ServerDatabase = s.database;
    Config->ServerUtente = s.utente;
    // The restart notice is shown only when the clinical database is open now.
    if (serverCambiato && clinicaConnessa())
        MessaggioDialogo(QStringLiteral("Le impostazioni saranno effettive al prossimo avvio del programma"), mtConferma,
                         mbOK);
    const QString cartella = ui->edArchivi->text().trimmed();
    if (cartella.isEmpty()) {
        MessaggioDialogo(QStringLiteral("Inserire il nome del computer Server contenente gli Archivi!"), mtAttenzione, mbOK);
        ui->edArchivi->setFocus();
        return false;
    }
    // With the archive on a server the folder holds only its pictures and documents.
    if (suServer ? !QFileInfo(cartella).isDir() : !QFileInfo::exists(cartella + QStringLiteral("/Standards.db"))) {
        MessaggioDialogo(QStringLiteral("Archivi non trovati nel percorso specificato!"), mtAttenzione, mbOK);
        ui->edArchivi->setFocus();
        return false;
    }
    // Choosing the folder already in use cancels any folder chosen earlier for the next start.
    if (cartella == Config->Archivi) {
        Config->ArchiviProssimoAvvio.clear();   // back to the folder in use
    } else {
        if (clinicaConnessa()) {
            // The open archive stays in use until the next start, so that nothing
            // written meanwhile lands in a folder the databases do not belong to.
            Config->ArchiviProssimoAvvio = cartella;
            MessaggioDialogo(QStringLiteral("Le impostazioni saranno effettive al prossimo avvio del programma"),
                             mtConferma, mbOK);
        } else {
            // With no clinical database open, the new folder takes effect at once.
            Config->Archivi = cartella;
            Config->ArchiviProssimoAvvio.clear();
            // The archive-wide settings are those of the folder now in use.
            GlobalConfig->Leggi();
        }
    }
    // The values set in Config by this method and by Aggiorna are kept only if this save succeeds.
    if (!Config->Salva()) {
        MessaggioDialogo(QStringLiteral("Impossibile salvare le impostazioni."), mtErrore, mbOK);
        return false;
    }
    return true;
}

bool TfrmImpostazioni::aggiornaFatturazione()
{
    // Before login the page is hidden: nothing on it was edited, and what it shows
    // was read from the archive folder of the start, which may not be the one just
    // chosen. Writing it would overwrite that archive's own invoicing data.
    if (!ElencoComuni)
        return true;
    GlobalConfig->FatturazioneCentralizzata = ui->cbFatturazioneCentralizzata->isChecked();
    // With centralised invoicing, the company name, address and VAT number are required; the other
    // fields may stay empty.
    if (GlobalConfig->FatturazioneCentralizzata
        && (ui->edRagioneSociale->text().trimmed().isEmpty() || ui->edIndirizzo->text().trimmed().isEmpty()
            || ui->edPIVA->text().trimmed().isEmpty())) {
        MessaggioDialogo(QStringLiteral("I dati di fatturazione non sono completi."), mtPersonalizzato, mbOK);
        return false;
    }
    GlobalConfig->RagioneSociale = ui->edRagioneSociale->text();
    GlobalConfig->Indirizzo = ui->edIndirizzo->text();
    GlobalConfig->NumeroCivico = ui->edCivico->text();
    GlobalConfig->Cap = ui->edCAP->text();
    GlobalConfig->PIVA = ui->edPIVA->text();
    GlobalConfig->CF = ui->edCF->text();
    GlobalConfig->Telefono = ui->edTelefono->text();
    if (ElencoComuni && frmDatiStile) {
        int idComune = 0;
        if (!ControllaComune(ui->edComune, ui->edProv, idComune)) {
            ui->edComune->setFocus();
            return false;
        }
        // The municipality is stored as the id returned by the check.
        GlobalConfig->IDComune = idComune;
    }
    if (!GlobalConfig->Salva()) {
        MessaggioDialogo(QStringLiteral("Impossibile salvare i dati di fatturazione."), mtErrore, mbOK);
        return false;
    }
    return true;
}

bool TfrmImpostazioni::Aggiorna()
{
    // Set first, so they are already in Config when aggiornaArchivio calls Config->Salva.
    Config->SegnalaScadenzeGiorniPrima = ui->seGiorniScadenze->value();
    Config->FormatoImmagini = ui->cbFormatoImmagini->currentText();
    // Both parts always run, even when the first fails, so each shows its own messages before the
    // result is combined.
    const bool archivio = aggiornaArchivio();
    const bool fatturazione = aggiornaFatturazione();
    if (archivio && fatturazione) {
        SegnaModificato(false);
        return true;
    }
    return false;
}

// Only the folder box is restored: no other value reaches Config or GlobalConfig before Aggiorna.
void TfrmImpostazioni::Scarta() { ui->edArchivi->setText(m_archivioIniziale); }

// Shows the dialog modally and returns whether it was confirmed.
bool TfrmImpostazioni::Mostra(QWidget *parent)
{
    TfrmImpostazioni f(parent);
    f.exec();
    return f.Confermato();
}
