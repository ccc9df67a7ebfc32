/*
 * Turns the archive's .rvf templates into patient documents and manages the template tree on disk.
 * Compila loads a template, adds the letterhead, asks for the non-standard fields through the
 * caller's ChiediCampi, then hands the text to DatiDocumenti::Registra, which records and writes
 * it, and finally opens it in the word processor. The category and rename functions pass every
 * path through NellaCartellaModelli, so nothing outside CartellaCertificati() is created, renamed
 * or removed. InstallaModelli seeds the archive from the compiled-in resources under ":/modelli",
 * and the consent form is printed from its Privacy.rvf template onto any paged device, a PDF
 * included.
 */
#include "modules/documents/Certificati.h"

#include "core/Orologio.h"
#include "core/Riservatezza.h"
#include "core/UCommon.h"
#include "core/UGlobal.h"
#include "data/PazienteAperto.h"
#include "data/UDatiStile.h"
#include "modules/documents/DatiDocumenti.h"
#include "modules/documents/WordProcessor.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QPageSize>
#include <QPdfWriter>
#include <QTextDocument>

#include <algorithm>

namespace {
// Every template and document file carries this suffix; Rinomina appends it to template names that
// lack it.
const QString estensione = QStringLiteral(".rvf");
// Qt resource root of the shipped templates and letterhead; InstallaModelli copies from here.
const QString risorse = QStringLiteral(":/modelli");

// Sets the message when the caller asked for one and answers false, so a failure can be reported
// and returned in one statement.
bool fallisci(QString *errore, const QString &testo)
{
    if (errore)
        *errore = testo;
    return false;
}

// Absolute path with "." and ".." segments and doubled separators removed, so paths can be
// compared as strings; links are not resolved here.
QString pulito(const QString &percorso) { return QDir::cleanPath(QFileInfo(percorso).absoluteFilePath()); }

// Copies a shipped file, only when the archive lacks it.
bool copiaMancante(const QString &origine, const QString &destinazione, QString *errore)
{
    // An existing file, even one the doctor changed, counts as success and is left untouched.
    if (QFileInfo::exists(destinazione))
        return true;
    // The destination folder is made first, since QFile::copy does not create missing folders.
    if (!CreaCartella(QFileInfo(destinazione).absolutePath(), errore))
        return false;
    if (!QFile::copy(origine, destinazione))
        return fallisci(errore, QStringLiteral("Impossibile scrivere il modello \"%1\".")
                                    .arg(QDir::toNativeSeparators(destinazione)));
    // Copies of compiled-in files come out read-only; the doctor edits them. Private as
    // every file of the archive.
    QFile::setPermissions(destinazione, QFile::ReadOwner | QFile::WriteOwner);
    return true;
}
}

namespace Certificati {

QString FileIntestazione() { return CartellaDocumentiArchivio() + QStringLiteral("/IntestazioneCertificati.rvf"); }

Esito Compila(const QString &modello, const ChiediCampi &chiedi, QString *errore, QString *documentoSalvato)
{
    QTextDocument documento;
    QString motivo;
    // The reason from ModelliTesto goes into the user's message after the template's path.
    if (!ModelliTesto::Carica(documento, modello, &motivo)) {
        fallisci(errore, QStringLiteral("Impossibile aprire il modello \"%1\": %2")
                             .arg(QDir::toNativeSeparators(modello), motivo));
        return Esito::Errore;
    }
    // A letterhead that is missing leaves the certificate without it, not undone.
    if (TfrmStampaTesti::ContieneIntestazione(documento) && QFileInfo::exists(FileIntestazione()))
        ModelliTesto::InserisciIntestazione(documento, FileIntestazione());
    // FillFields runs first with true and leaves in campi the fields still to be given; only when
    // that list is not empty is the user asked, and a second run with false puts the answers in.
    TfrmStampaTesti riempimento;
    QList<TCampoNonStandard> campi;
    riempimento.FillFields(documento, &campi, true);
    if (!campi.isEmpty()) {
        // No callback counts as Annullato too; nothing has been written or registered at this
        // point.
        if (!chiedi || !chiedi(QFileInfo(modello).completeBaseName(), campi))
            return Esito::Annullato;
        riempimento.FillFields(documento, &campi, false);
    }
    // The document belongs to the patient whose data filled it.
    const int paziente = DatiPaziente().CampoPaziente(QStringLiteral("IDPaziente")).toInt();
    // A key of zero or below means no patient is open; the filled text is dropped and nothing is
    // recorded.
    if (paziente <= 0) {
        fallisci(errore, QStringLiteral("Nessun paziente selezionato: il documento non è stato salvato."));
        return Esito::Errore;
    }
    // Registra calls this with the new file's path once the rows are in place; a save failure
    // becomes its error and the registration is abandoned.
    const auto scrivi = [&documento](const QString &percorso, QString *e) {
        QString motivo;
        if (ModelliTesto::Salva(documento, percorso, &motivo))
            return true;
        return fallisci(e, QStringLiteral("Impossibile salvare il documento \"%1\": %2").arg(QDir::toNativeSeparators(percorso), motivo));
    };
    const std::optional<DatiDocumenti::Documento> registrato =
        DatiDocumenti::Registra(DBCartella(), paziente, QFileInfo(modello).completeBaseName(), Orologio::Oggi(), scrivi, errore);
    if (!registrato)
        return Esito::Errore;
    const QString compilato = DatiDocumenti::PercorsoDocumento(paziente, registrato->File);
    if (documentoSalvato)
        *documentoSalvato = compilato;
    // When the editor fails to start, the document is already saved and registered, yet the result
    // is Errore; documentoSalvato still tells the caller it exists.
    return WordProcessor::Avvia(compilato, nullptr, errore) ? Esito::Compilato : Esito::Errore;
}

bool NomeValido(const QString &nome)
{
    // Leading or trailing blanks are refused rather than trimmed, so a name with a space at either
    // end fails.
    if (nome.isEmpty() || nome != nome.trimmed() || nome.startsWith(QLatin1Char('.')))
        return false;
    return std::none_of(nome.cbegin(), nome.cend(), [](QChar c) {
        return c == QLatin1Char('/') || c == QLatin1Char('\\') || c.category() == QChar::Other_Control;
    });
}

bool NellaCartellaModelli(const QString &percorso)
{
    // Links are followed: one inside the folder that points outside is outside.
    const QString radice = QFileInfo(CartellaCertificati()).canonicalFilePath();
    // A path that does not exist has an empty canonical form, so the first test only matches the
    // existing root; any other path relies on PercorsoNellaCartella over the cleaned path.
    return (!radice.isEmpty() && QFileInfo(percorso).canonicalFilePath() == radice)
           || PercorsoNellaCartella(CartellaCertificati(), pulito(percorso));
}

bool CreaCategoria(const QString &cartella, const QString &nome)
{
    // E.g. cartella ".../Certificati" and nome "Sport" give ".../Certificati/Sport"; the new path
    // is checked too, besides NomeValido ruling out separators and dot names.
    const QString categoria = pulito(cartella + QLatin1Char('/') + nome);
    if (!NomeValido(nome) || !NellaCartellaModelli(cartella) || !NellaCartellaModelli(categoria)
        || QFileInfo::exists(categoria))
        return false;
    // mkdir makes only the last level, so the parent must already exist.
    return QDir().mkdir(categoria);
}

bool EliminaCategoria(const QString &cartella)
{
    // The root is compared after cleaning both sides, so a trailing separator does not let it
    // through.
    if (!NellaCartellaModelli(cartella) || pulito(cartella) == pulito(CartellaCertificati()))
        return false;
    // rmdir removes only an empty folder: a category with templates stays.
    return QDir().rmdir(pulito(cartella));
}

bool Rinomina(const QString &percorso, const QString &nuovoNome, QString *nuovo)
{
    const QFileInfo info(pulito(percorso));
    QString nome = nuovoNome;
    // Only an existing file gets the suffix: "Sportivo" becomes "Sportivo.rvf" while
    // "Sportivo.RVF" stays as typed; folders are renamed as given.
    if (info.isFile() && !nome.endsWith(estensione, Qt::CaseInsensitive))
        nome += estensione;
    const QString arrivo = info.absolutePath() + QLatin1Char('/') + nome;
    // The name is validated as the user typed it, before the suffix; an existing target is never
    // overwritten and the root folder cannot be renamed.
    if (!NomeValido(nuovoNome) || !NellaCartellaModelli(info.absoluteFilePath())
        || info.absoluteFilePath() == pulito(CartellaCertificati()) || QFileInfo::exists(arrivo)
        || !QDir().rename(info.absoluteFilePath(), arrivo))
        return false;
    if (nuovo)
        *nuovo = arrivo;
    return true;
}

bool InstallaModelli(QString *errore)
{
    // The letterhead is checked on every call, independently of the templates' folder.
    if (!copiaMancante(risorse + QStringLiteral("/IntestazioneCertificati.rvf"), FileIntestazione(), errore))
        return false;
    // An existing folder, even an empty one, means the templates were installed once, so deleted
    // templates are not brought back.
    if (QFileInfo::exists(CartellaCertificati()))
        return true;
    const QString da = risorse + QStringLiteral("/Certificati e Documenti Vari");
    QDirIterator it(da, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString origine = it.next();
        // mid keeps the path below the resource folder with its leading slash, e.g.
        // ":/modelli/Certificati e Documenti Vari/Sport/A.rvf" becomes "/Sport/A.rvf" under
        // CartellaCertificati(); copiaMancante makes each subfolder as needed.
        if (!copiaMancante(origine, CartellaCertificati() + origine.mid(da.size()), errore))
            return false;
    }
    return true;
}

bool StampaConsenso(QPagedPaintDevice *dispositivo, QString *errore)
{
    // The template path is fixed: a consent template renamed or removed makes this fail with
    // StampaDocumento's message.
    return TfrmStampaTesti().StampaDocumento(CartellaCertificati() + QStringLiteral("/Privacy.rvf"), true, dispositivo,
                                             errore);
}

bool SalvaConsensoPDF(const QString &file, QString *errore)
{
    bool stampato = false;
    {
        QPdfWriter pdf(file);
        pdf.setPageSize(QPageSize(QPageSize::A4));
        pdf.setTitle(QStringLiteral("Consenso al trattamento dei dati personali"));
        stampato = StampaConsenso(&pdf, errore);
    }
    // A zero-size file after a reported success is treated as a failure.
    if (stampato && QFileInfo(file).size() > 0) {
        RendiRiservato(file);
        return true;
    }
    // When printing failed, StampaConsenso already left its message, which is kept.
    if (stampato)
        fallisci(errore, QStringLiteral("Impossibile salvare il modulo per il consenso in PDF\n") + QDir::toNativeSeparators(file));
    return false;
}
}
