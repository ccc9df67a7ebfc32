/*
 * Downloads drug updates and applies them to a copy of the drug database, which replaces the
 * working one only at the end. Scaricatore runs one GET at a time inside a private event loop and
 * feeds each block to a writer callback. Scarica writes the blocks to a file and Leggi collects
 * them in a capped buffer. AggiornamentoFarmaci uses it to fetch the catalogue and the packages
 * into its work folder, then imports them through Farmadati::Importatore. It asks the user about
 * lines that failed and hands the copy to SostituisciCatalogo, emptying the work folder before
 * each update and on every exit from it.
 */
#include "modules/drugs/AggiornamentoFarmaci.h"

#include "core/Orologio.h"

#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QHostAddress>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTime>
#include <QTimer>
#include <QUrlQuery>

namespace {
// Stores the message only when the caller asked for one and always returns false, so callers can
// write return fallisci(...).
bool fallisci(QString *errore, const QString &testo)
{
    if (errore)
        *errore = testo;
    return false;
}

// The work folder holds only what one update downloads and unzips.
void SvuotaCartella(const QDir &cartella)
{
    // Only plain files are removed; subfolders stay.
    for (const QString &f : cartella.entryList(QDir::Files))
        QFile::remove(cartella.filePath(f));
}
}

bool SostituisciCatalogo(Farmadati::Ricostruzione &copia, const std::function<void()> &chiudi, const std::function<bool()> &apri,
                         QString *errore)
{
    // The copy is checked before the connections are closed, so a copy that fails the check leaves
    // the program's connections untouched.
    if (!copia.Verifica(errore))
        return false;
    if (chiudi)
        chiudi();
    QString motivo;
    // The swap's reason is kept apart so a failed reopening can be appended on a new line, giving
    // both messages when both steps fail.
    bool riuscito = copia.Sostituisci(&motivo);
    // apri runs whether or not Sostituisci succeeded.
    if (apri && !apri()) {
        motivo += (motivo.isEmpty() ? QString() : QStringLiteral("\n"))
                  + QStringLiteral("Errore durante l'apertura delle connessioni. Contattare l'assistenza.");
        riuscito = false;
    }
    // True on success; otherwise the collected reason goes to errore and the result is false.
    return riuscito || fallisci(errore, motivo);
}

Scaricatore::Scaricatore(QObject *parent) : QObject(parent), m_rete(new QNetworkAccessManager(this)) {}

bool Scaricatore::IndirizzoAmmesso(const QUrl &url)
{
    if (url.scheme() == QLatin1String("https"))
        return true;
    if (url.scheme() != QLatin1String("http"))
        return false;
    const QString host = url.host();
    return host == QLatin1String("localhost") || QHostAddress(host).isLoopback();
}

void Scaricatore::Annulla()
{
    // The flag is reset by every esegui, so a call made while nothing downloads has no lasting
    // effect; during a download, abort makes the reply finish, which ends the loop in esegui.
    m_annullato = true;
    if (m_risposta)
        m_risposta->abort();
}

Scaricatore::Esito Scaricatore::esegui(const QUrl &url, const std::function<bool(const QByteArray &)> &scrivi, QString *errore)
{
    if (!IndirizzoAmmesso(url)) {
        fallisci(errore, QStringLiteral("Indirizzo non ammesso: %1").arg(url.toDisplayString()));
        return Esito::Errore;
    }
    m_annullato = false;
    QNetworkRequest richiesta(url);
    // Redirects are followed only when they do not lower security, so an https download is not
    // redirected to plain http.
    richiesta.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    QNetworkReply *r = m_rete->get(richiesta);
    m_risposta = r;
    // A local event loop makes the call synchronous: it returns only when the reply finishes,
    // while signals and the timer keep running.
    QEventLoop ciclo;
    QTimer inattivita;
    inattivita.setSingleShot(true);
    inattivita.setInterval(TimeoutInattivita);
    bool scaduto = false, scritturaFallita = false;
    // Every block and progress report restarts the timer; when it fires the reply is aborted, and
    // scaduto tells this apart from a user cancel, since both end the reply the same way.
    connect(&inattivita, &QTimer::timeout, &ciclo, [&] {
        scaduto = true;
        r->abort();
    });
    connect(r, &QNetworkReply::readyRead, &ciclo, [&] {
        inattivita.start();
        // A writer returning false (disk full, buffer cap reached) aborts the transfer and marks
        // it as a write failure.
        if (!scrivi(r->readAll())) {
            scritturaFallita = true;
            r->abort();
        }
    });
    connect(r, &QNetworkReply::downloadProgress, this, [&](qint64 ricevuti, qint64 totale) {
        inattivita.start();
        emit Progresso(ricevuti, totale);
    });
    connect(r, &QNetworkReply::finished, &ciclo, &QEventLoop::quit);
    inattivita.start();
    ciclo.exec();
    // Cleared before any return, so Annulla never touches a reply that is about to be deleted.
    m_risposta = nullptr;
    // The loop can also end from outside (the program closing): the reply is then cut short.
    const bool interrotta = !r->isFinished();
    if (interrotta) {
        r->disconnect();   // its handlers refer to this call's locals
        r->abort();
        r->deleteLater();
        fallisci(errore, QStringLiteral("Il trasferimento è stato interrotto prima del termine."));
        return Esito::Errore;
    }
    const int stato = r->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    const QNetworkReply::NetworkError codice = r->error();
    // Bytes still buffered when finished arrives go to the writer, but only on a clean transfer.
    if (!scaduto && !m_annullato && codice == QNetworkReply::NoError && !scritturaFallita)
        scrivi(r->readAll());
    // Read before deleteLater so the text is still available for the generic error below.
    const QString testoErrore = r->errorString();
    r->deleteLater();
    // Order matters: a timeout or a cancel also leaves the reply with an abort error, so these
    // flags are tested before the network error code.
    if (scaduto) {
        fallisci(errore, QStringLiteral("Il Server non è raggiungibile."));
        return Esito::Scaduto;
    }
    if (m_annullato) {
        fallisci(errore, QStringLiteral("Aggiornamento interrotto"));
        return Esito::Annullato;
    }
    if (scritturaFallita) {
        fallisci(errore, QStringLiteral("Impossibile scrivere il file scaricato."));
        return Esito::Errore;
    }
    // Any status other than 200 fails, including 204 or an unfollowed 3xx; with no status at all,
    // as on a connection failure, Qt's error text is given.
    if (codice != QNetworkReply::NoError || stato != 200) {
        fallisci(errore, stato > 0 ? QStringLiteral("Il server ha risposto %1.").arg(stato) : testoErrore);
        return Esito::Errore;
    }
    return Esito::Riuscito;
}

Scaricatore::Esito Scaricatore::Scarica(const QUrl &url, const QString &file, QString *errore)
{
    QFile uscita(file);
    if (!uscita.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        fallisci(errore, uscita.errorString());
        return Esito::Errore;
    }
    const Esito e = esegui(url, [&](const QByteArray &blocco) { return uscita.write(blocco) == blocco.size(); }, errore);
    // Closed before the removal below, so the file is not held open.
    uscita.close();
    if (e != Esito::Riuscito)
        QFile::remove(file);   // never a partial file
    return e;
}

Scaricatore::Esito Scaricatore::Leggi(const QUrl &url, QByteArray *contenuto, QString *errore)
{
    contenuto->clear();
    return esegui(url, [&](const QByteArray &blocco) {
        contenuto->append(blocco);
        // The cap is checked after each append: once the content reaches 16 MiB (16777216 bytes)
        // the writer returns false and the call ends as Errore.
        return contenuto->size() < 16 * 1024 * 1024;
    }, errore);
}

QString TempoRimanente(qint64 ricevuti, qint64 totale, qint64 millisecondi)
{
    // No estimate without data or elapsed time, or when more than the total has arrived; a total
    // of -1, which Qt reports when the length is unknown, also lands here.
    if (ricevuti <= 0 || millisecondi <= 0 || totale < ricevuti)
        return QString();
    const double velocita = double(ricevuti) / double(millisecondi);   // bytes per ms
    // Example: 1000 bytes in 500 ms is 2 bytes/ms; with a total of 5000 the remaining 4000 bytes
    // take 2000 ms, shown as 00:00:02.
    const qint64 resto = qint64(double(totale - ricevuti) / velocita);
    // Capped at 86399999 ms, one millisecond under a day, so the QTime stays valid and shows at
    // most 23:59:59.
    return QStringLiteral("Tempo Rimanente : ") + QTime(0, 0).addMSecs(int(std::min<qint64>(resto, 86399999))).toString(QStringLiteral("HH:mm:ss"));
}

AggiornamentoFarmaci::AggiornamentoFarmaci(const QString &fileFarmaci, const QString &cartellaLavoro, QObject *parent)
    : QObject(parent), m_file(fileFarmaci), m_lavoro(cartellaLavoro)
{
}

bool AggiornamentoFarmaci::ChiediCatalogo(const QUrl &servizio, const QString &dataUltimo, Farmadati::Catalogo *catalogo,
                                          QString *errore)
{
    QUrl url(servizio);
    QUrlQuery domanda(url);
    // The last update date is added to the query as data=dataUltimo; any query already in the
    // service URL is kept.
    domanda.addQueryItem(QStringLiteral("data"), dataUltimo);
    url.setQuery(domanda);
    QByteArray risposta;
    if (Rete.Leggi(url, &risposta, errore) != Scaricatore::Esito::Riuscito)
        return false;
    const QString testo = QString::fromUtf8(risposta);
    // The service reports its own errors as a body starting with ERRORE in any case, and that
    // trimmed text becomes the message.
    if (testo.trimmed().startsWith(QLatin1String("ERRORE"), Qt::CaseInsensitive))
        return fallisci(errore, testo.trimmed());
    const std::optional<Farmadati::Catalogo> letto = Farmadati::LeggiCatalogo(testo, errore);
    if (!letto)
        return false;
    *catalogo = *letto;
    return true;
}

AggiornamentoFarmaci::Esito AggiornamentoFarmaci::Applica(const Farmadati::Catalogo &catalogo, const std::function<void()> &chiudi,
                                                          const std::function<bool()> &apri, QString *errore)
{
    using namespace Farmadati;
    // An empty catalogue touches nothing, not even the work folder.
    if (catalogo.Pacchetti.isEmpty())
        return Esito::NessunAggiornamento;
    QDir().mkpath(m_lavoro);
    const QDir lavoro(m_lavoro);
    auto svuota = [&] { SvuotaCartella(lavoro); };
    // Emptied first, so leftovers of an earlier run are never taken for this update's packages.
    svuota();

    // Phase 1: every package into the work folder.
    if (Fase)
        Fase(QStringLiteral("Fase 1 : Download Aggiornamenti"));
    const int n = int(catalogo.Pacchetti.size());
    QStringList scaricati;
    for (int i = 0; i < n; ++i) {
        // An empty result means NomeConfinato did not accept the name; the update stops before
        // anything is downloaded for it.
        const QString nome = NomeConfinato(catalogo.Pacchetti.at(i).NomeFile);
        if (nome.isEmpty()) {
            fallisci(errore, QStringLiteral("Nome di pacchetto non ammesso: \"%1\".").arg(catalogo.Pacchetti.at(i).NomeFile));
            svuota();
            return Esito::ErroreDownload;
        }
        const QString file = lavoro.filePath(nome);
        QString motivo;
        // The package URL is the catalogue's UrlBDF, a slash, then the accepted name.
        if (Rete.Scarica(QUrl(catalogo.UrlBDF + QLatin1Char('/') + nome), file, &motivo) != Scaricatore::Esito::Riuscito) {
            fallisci(errore, motivo);
            svuota();
            return Esito::ErroreDownload;
        }
        QFile f(file);
        // A server can answer status 200 with a page saying NOT FOUND; the whole file is read and
        // upper-cased to catch that text in any case.
        if (f.open(QIODevice::ReadOnly) && f.readAll().toUpper().contains("NOT FOUND")) {
            fallisci(errore, QStringLiteral("Il pacchetto \"%1\" non è disponibile sul server.").arg(nome));
            svuota();
            return Esito::ErroreDownload;
        }
        scaricati << file;
        if (Generale)
            Generale(i + 1, n);
    }

    // Phase 2: applied into a copy of the drug database.
    if (Fase)
        Fase(QStringLiteral("Fase 2 : Applicazione degli Aggiornamenti"));
    // The database is touched only after every download succeeded, and from here only through a
    // copy.
    Ricostruzione copia(m_file);
    if (!copia.Inizia(false, errore)) {
        svuota();
        return Esito::ErroreFormato;
    }
    bool riuscito = true;
    {
        Importatore importatore(copia.Database());
        importatore.Avanzamento = Avanzamento;
        importatore.Stato = Stato;
        // Packages are applied in catalogue order, and the loop stops at the first one that fails.
        for (int i = 0; riuscito && i < n; ++i) {
            const Pacchetto &p = catalogo.Pacchetti.at(i);
            // Leftover .seq files of the previous package are removed before the next archive is
            // extracted into the same folder.
            for (const QString &seq : TrovaFiles(m_lavoro, QStringLiteral("*.seq")))
                QFile::remove(seq);
            int monografie = 0, interazioni = 0;
            if (Parziale)
                Parziale(QStringLiteral("Farmaci del ") + p.Data);
            QSqlDatabase db = copia.Database();
            // Each step runs only if the one before succeeded: extract, import, then record the
            // package's version with the counts the import reported.
            riuscito = Estrai(scaricati.at(i), m_lavoro, errore)
                       && ApplicaPacchetto(importatore, m_lavoro, NomeConfinato(p.NomeFile), &monografie, &interazioni, errore)
                       && ScriviVersione(db, p, monografie, interazioni, errore);
            if (Generale)
                Generale(i + 1, n);
        }
        // Failed lines gathered over all packages, read before the importer is destroyed.
        RigheFallite = importatore.RigheFallite;
    }
    QStringList numeri;
    for (const Pacchetto &p : catalogo.Pacchetti)
        numeri << QStringLiteral("N.") + p.Numero + QStringLiteral(" del ") + p.Data;
    // Stays -1 unless accettaRigheFallite reaches AggiungiRigheNonRegistrate, which is given it to
    // fill in.
    qint64 elenco = -1;
    riuscito = riuscito && accettaRigheFallite(QStringLiteral("Aggiornamento dei farmaci ") + numeri.join(QStringLiteral(", ")), &elenco, errore);
    riuscito = riuscito && SostituisciCatalogo(copia, chiudi, apri, errore);
    // TogliRigheNonRegistrate receives the value the append recorded, or -1 when nothing was
    // appended.
    if (!riuscito && QFileInfo::exists(Ricostruzione::NomeNuovo(m_file)))   // not put in place
        TogliRigheNonRegistrate(m_file, elenco);
    // Runs on success and on every failure past phase 1.
    svuota();
    // Every failure from phase 2 on, including refused failed lines or a failed swap, is reported
    // as ErroreFormato.
    return riuscito ? Esito::Completato : Esito::ErroreFormato;
}

bool AggiornamentoFarmaci::ApplicaCompleto(const QString &zip, const std::function<void()> &chiudi,
                                           const std::function<bool()> &apri, QString *errore)
{
    using namespace Farmadati;
    QDir().mkpath(m_lavoro);
    const QDir lavoro(m_lavoro);
    auto svuota = [&] { SvuotaCartella(lavoro); };
    svuota();
    if (Fase)
        Fase(QStringLiteral("Applicazione dell'aggiornamento in Corso..."));
    // The zip is extracted into the just-emptied work folder, so every file found there afterwards
    // comes from it.
    if (!Estrai(zip, m_lavoro, errore)) {
        svuota();
        return false;
    }
    QHash<QString, int> dichiarati;
    // A failure reading the declared counts stops the update before any copy is started.
    if (!ConteggiDichiarati(m_lavoro, &dichiarati, errore)) {
        svuota();
        return false;
    }
    Ricostruzione copia(m_file);
    if (!copia.Inizia(true, errore)) {
        svuota();
        return false;
    }
    bool riuscito = true;
    int letti = 0;
    {
        Importatore importatore(copia.Database(), true);
        importatore.Avanzamento = Avanzamento;
        importatore.Stato = Stato;
        // Files are taken in name order, so the import order is the same on every run.
        const QStringList file = lavoro.entryList(QDir::Files, QDir::Name);
        for (int i = 0; riuscito && i < file.size(); ++i) {
            QFile f(lavoro.filePath(file.at(i)));
            // An unreadable file is skipped rather than failing the update.
            if (!f.open(QIODevice::ReadOnly))
                continue;
            // Only the first line is read to recognise the record type.
            const Tipo tipo = RiconosciTipo(f.readLine());
            f.close();
            if (tipo == Tipo::Sconosciuto || tipo == Tipo::Vuoto)
                continue;   // what is not a record file (a note, a licence) is left alone
            if (Parziale)
                Parziale(file.at(i));
            riuscito = importatore.ImportaFile(f.fileName(), errore);
            // Counts imported files only; the progress below uses the index among all files,
            // skipped ones included, so it can jump.
            ++letti;
            if (Generale)
                Generale(i + 1, int(file.size()));
        }
        // A zip with no recognised record file is a failure, not an empty success.
        if (riuscito && letti == 0)
            riuscito = fallisci(errore, QStringLiteral("Il pacchetto non contiene file dei farmaci."));
        // The counts are checked only after every file was imported, while the importer still
        // exists.
        riuscito = riuscito && importatore.VerificaConteggi(dichiarati, errore);
        RigheFallite = importatore.RigheFallite;
    }
    qint64 elenco = -1;
    riuscito = riuscito && accettaRigheFallite(QStringLiteral("Aggiornamento completo dei farmaci da \"%1\"").arg(QFileInfo(zip).fileName()),
                                               &elenco, errore);
    riuscito = riuscito && SostituisciCatalogo(copia, chiudi, apri, errore);
    if (!riuscito && QFileInfo::exists(Ricostruzione::NomeNuovo(m_file)))   // not put in place
        TogliRigheNonRegistrate(m_file, elenco);
    svuota();
    return riuscito;
}

bool AggiornamentoFarmaci::accettaRigheFallite(const QString &titolo, qint64 *dimensioneElenco, QString *errore)
{
    if (RigheFallite.isEmpty())
        return true;
    const QString elenco = Farmadati::FileRigheNonRegistrate(m_file);
    // Without an ApplicaComunque callback, failed lines always stop the update.
    if (!ApplicaComunque || !ApplicaComunque(RigheFallite, elenco))
        return fallisci(errore, QStringLiteral("%1 righe non sono state registrate.").arg(RigheFallite.size()));
    // The heading for the appended lines is the title, the current time as dd/MM/yyyy HH:mm and
    // the number of lines.
    return Farmadati::AggiungiRigheNonRegistrate(
        m_file, QStringLiteral("%1, applicato il %2: %3 righe non registrate")
                    .arg(titolo, Orologio::Adesso().toString(QStringLiteral("dd/MM/yyyy HH:mm")))
                    .arg(RigheFallite.size()),
        RigheFallite, dimensioneElenco, errore);
}

namespace {
// "2.00" -> "2.0": a text holding "00" loses its fourth character.
QString senzaDoppioZero(QString v)
{
    // Any "00" anywhere removes the character at index 3: "2.00" becomes "2.0", while "2.05" stays
    // as it is.
    if (v.contains(QLatin1String("00")) && v.size() >= 4)
        v.remove(3, 1);
    return v;
}
}

QString VersionePacchetto(const QString &nomeFile)
{
    const QString base = nomeFile.section(QLatin1Char('/'), -1).section(QLatin1Char('\\'), -1);
    const QString prima = base.section(QLatin1Char('.'), 0, 0);
    // Example: "Setup205.exe" gives "Setup205", then "205", then "2.05"; when the part before the
    // first dot is shorter than three characters the result is empty.
    const QString tre = prima.right(3);
    if (tre.size() < 3)
        return QString();
    return senzaDoppioZero(tre.left(1) + QLatin1Char('.') + tre.mid(1));
}

QString VersioneInstallata(int versioneProgramma)
{
    // Example: 205 gives "2.05"; 200 gives "2.00" and then "2.0", the same as VersionePacchetto
    // gives for "Setup200.exe".
    return senzaDoppioZero(QString::number(versioneProgramma / 100.0, 'f', 2));
}

bool VersionePiuRecente(const QString &installata, const QString &pacchetto)
{
    // The versions are compared as text, character by character; an empty package version is never
    // newer.
    return !pacchetto.isEmpty() && installata < pacchetto;
}
