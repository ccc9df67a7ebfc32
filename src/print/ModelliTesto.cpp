/*
 * Handles the templates of printed texts, whose fields are runs of rich text marked as links to
 * "campo:" plus the field's tag. Campi finds those runs and SegnaCampo marks them; Carica and
 * Salva read and write the template's HTML. Carica routes every resource through RisorsaConfinata
 * and then stores each picture's answer in the document; InserisciIntestazione puts a letterhead
 * at the start. TfrmStampaTesti fills the fields from the patient, doctor and company data.
 * FillFields first gathers every field with its value, then replaces them from last to first and
 * remembers where the body text goes. InserisciTesto writes TCampiTesti::Testo there, and
 * StampaDocumento runs loading, filling, body text and printing in that order. m_testo and
 * m_formatoTesto are set by FillFields and read by InserisciTesto.
 */
#include "print/ModelliTesto.h"

#include "core/Orologio.h"
#include "core/UCommon.h"
#include "core/UGlobal.h"
#include "data/Comuni.h"
#include "data/MedicoCorrente.h"
#include "data/PazienteAperto.h"
#include "data/UDatiStile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QGuiApplication>
#include <QPalette>
#include <QPagedPaintDevice>
#include <QSaveFile>
#include <QSqlQuery>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextDocumentFragment>

// Body text shared by the whole program; when it is empty, InserisciTesto writes nothing.
QString TCampiTesti::Testo;

namespace {
const QString tagIntestazione = QStringLiteral("intestazione");
// A field's run is a link to "campo:" + its tag: links are the runs of rich text that
// keep their mark over every character, also through the HTML of the files.
const QString prefissoCampo = QStringLiteral("campo:");

// Reading HTML gives every link the look of a link (underlined, in the link colour):
// a field keeps the look the template gave it.
void TogliAspettoLink(QTextDocument &documento)
{
    // Only a field that is both underlined and in the palette's link colour is reset, so a
    // template that chose an underline in another colour keeps it.
    const QColor colore = QGuiApplication::palette().link().color();
    for (const CampoTesto &campo : ModelliTesto::Campi(documento)) {
        QTextCursor c(&documento);
        // The format is read from the field's first character and then applied to the whole run,
        // flattening any mixed formats inside the field.
        c.setPosition(campo.Inizio);
        c.setPosition(campo.Inizio + 1, QTextCursor::KeepAnchor);
        QTextCharFormat formato = c.charFormat();
        if (!formato.fontUnderline() || formato.foreground().color() != colore)
            continue;
        formato.setFontUnderline(false);
        // Without its own foreground the run falls back to the document's default text colour.
        formato.clearForeground();
        c.setPosition(campo.Inizio);
        c.setPosition(campo.Inizio + campo.Lunghezza, QTextCursor::KeepAnchor);
        c.setCharFormat(formato);
    }
}

// The pictures and style sheets a template names are read only from inside the
// archive, the layouts' folder and the template's own folder (links followed): a
// template naming any other file ("file:///…", an absolute path, "../…") gets an empty
// picture, so that printing it never carries that file into the page. Whatever the
// answer, it is never a null picture: Qt would then load the name on its own.
QVariant RisorsaConfinata(const QUrl &nome, const QString &cartellaDocumento)
{
    // Compared in lower case, so "DATA:" and "data:" are treated alike.
    const QString schema = nome.scheme().toLower();
    // Inline data and the program's own resources read no file of the disk.
    if (schema == QLatin1String("data") || schema == QLatin1String("qrc") || nome.path().startsWith(QLatin1String(":/")))
        return {};
    QString percorso;
    // A relative name with no scheme is resolved against the template's folder; for example,
    // "img/logo.png" in a template in folder F becomes F/img/logo.png. Any other scheme, such as
    // http, leaves percorso empty, so the name is refused.
    if (nome.isLocalFile())
        percorso = nome.toLocalFile();
    else if (schema.isEmpty() && !nome.path().isEmpty())
        percorso = QDir(cartellaDocumento).absoluteFilePath(nome.path());
    // An empty folder in the list is skipped rather than matching every path.
    const QString cartelle[] = {CartellaArchivi(), CartellaModuli, cartellaDocumento};
    const bool ammesso = !percorso.isEmpty() && std::any_of(std::begin(cartelle), std::end(cartelle), [&](const QString &c) {
                             return !c.isEmpty() && PercorsoNellaCartella(c, percorso);
                         });
    QFile f(percorso);
    if (ammesso && f.open(QIODevice::ReadOnly)) {
        const QByteArray dati = f.readAll();
        // A style sheet is returned as raw bytes; anything else must decode as an image, and a
        // file that does not decode falls through to the transparent pixel.
        if (QFileInfo(percorso).suffix().compare(QLatin1String("css"), Qt::CaseInsensitive) == 0)
            return dati;
        QImage immagine;
        if (immagine.loadFromData(dati))
            return immagine;
    }
    QImage vuota(1, 1, QImage::Format_ARGB32);
    vuota.fill(Qt::transparent);
    return vuota;
}

QString CartellaDocumento(const QTextDocument &documento)
{
    // The folder of the path Carica stored as DocumentUrl.
    return QFileInfo(documento.metaInformation(QTextDocument::DocumentUrl)).absolutePath();
}

// Every picture of the document gets its answer stored in the document itself: the
// copy that printing makes keeps the stored ones, while the loader it falls back to
// would read any file.
void FissaImmagini(QTextDocument &documento)
{
    const QString cartella = CartellaDocumento(documento);
    for (QTextBlock b = documento.begin(); b.isValid(); b = b.next())
        for (auto it = b.begin(); !it.atEnd(); ++it) {
            const QTextCharFormat formato = it.fragment().charFormat();
            if (!formato.isImageFormat())
                continue;
            // A name such as ":/logo.png" becomes "qrc:/logo.png", so the URL gets the qrc scheme;
            // RisorsaConfinata answers those with an invalid value, nothing is stored, and the
            // program's own resources still load as usual.
            QString nome = formato.toImageFormat().name();
            if (nome.startsWith(QLatin1String(":/")))
                nome.prepend(QLatin1String("qrc"));
            const QUrl url(nome);
            // The invalid answer for inline data and program resources is not stored.
            if (const QVariant risorsa = RisorsaConfinata(url, cartella); risorsa.isValid())
                documento.addResource(QTextDocument::ImageResource, url, risorsa);
        }
}

// A value of several lines stays inside its field's paragraph (and table cell).
QString SenzaACapo(QString valore)
{
    // The order matters: CRLF first, so that it yields one separator rather than two; then lone
    // CRs; then every LF becomes U+2028, which QTextDocument shows as a line break inside the same
    // block. For example, "a\r\nb" gives "a", a line separator, and "b".
    valore.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    valore.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    valore.replace(QLatin1Char('\n'), QChar::LineSeparator);
    return valore;
}

// Replaces the field's text with valore in the field's own format (anchor included).
void Sostituisci(QTextDocument &documento, const CampoTesto &campo, const QString &valore)
{
    // The format of the field's first character is kept for the value, so the anchor stays and the
    // filled value can still be found as the same field.
    QTextCursor c(&documento);
    c.setPosition(campo.Inizio);
    c.setPosition(campo.Inizio + 1, QTextCursor::KeepAnchor);
    const QTextCharFormat formato = c.charFormat();
    c.setPosition(campo.Inizio);
    c.setPosition(campo.Inizio + campo.Lunghezza, QTextCursor::KeepAnchor);
    c.insertText(SenzaACapo(valore), formato);
}

// Only the first ten characters are taken as an ISO date, so a stored value with a time part gives
// just its date.
QString DataTesto(const QVariant &memorizzata) { return FormattaData(DaISO(memorizzata.toString().left(10))); }

// Municipality, province and region of a municipality key, as the lookups give them.
QString DatoComune(const QVariant &IDComune, int quale)
{
    QString nome, regione, sigla;
    // Empty when the style data are missing, the key is zero or negative, or the lookup fails;
    // quale 0 gives the name, 1 the province's abbreviation, and 2 the region.
    if (!frmDatiStile || IDComune.toInt() <= 0 || !Comuni().InfoComune(IDComune.toInt(), nome, regione, sigla))
        return {};
    return quale == 0 ? nome : quale == 1 ? sigla : regione;
}

QString ValoreRiga(const QSqlQuery &q, const QString &colonna)
{
    // Empty when the query is not active or not positioned on a row.
    return q.isActive() && q.isValid() ? q.value(colonna).toString() : QString();
}

QString SpecializzazioniMedico()
{
    if (!frmDatiStile)
        return {};
    QSqlQuery &q = DatiMedico().qSpecMedico;
    QStringList elenco;
    // Read again: the doctor's data may have been completed since the login (as at
    // the first start), and a certificate must not ask for what they now hold.
    if (q.isActive() && !q.exec())
        return {};
    if (q.isActive() && q.first()) {
        do
            elenco << q.value(QStringLiteral("Descrizione")).toString();
        while (q.next());
        // Back on the first row, so other readers of this shared query find it positioned as
        // before.
        q.first();
    }
    // No entries give an empty string and one is returned as it is; three, A, B and C, give "A, B
    // e C".
    if (elenco.size() < 2)
        return elenco.join(QString());
    const QString ultima = elenco.takeLast();
    return elenco.join(QStringLiteral(", ")) + QStringLiteral(" e ") + ultima;
}

QString ValoreAzienda(const QString &nome)
{
    if (!frmDatiStile)
        return {};
    QSqlQuery q(DBCartella());
    // The company is the one named by the patient's record; without a valid patient row the bound
    // value is null, "= NULL" matches no row, and the answer is empty.
    q.prepare(QStringLiteral("SELECT * FROM \"Aziende\" WHERE \"IDAzienda\" = ?"));
    q.addBindValue(DatiPaziente().qAnagrafica.isValid() ? DatiPaziente().qAnagrafica.value(QStringLiteral("IDAzienda"))
                                                       : QVariant());
    if (!q.exec() || !q.next())
        return {};
    const auto v = [&q](const char *colonna) { return q.value(QString::fromLatin1(colonna)).toString(); };
    if (nome == QLatin1String("ragione sociale azienda"))
        return v("RagioneSociale");
    if (nome == QLatin1String("indirizzo azienda"))
        return (v("IndirizzoSede") + QLatin1Char(' ') + v("NumeroCivicoSede")).trimmed();
    if (nome == QLatin1String("cap azienda"))
        return v("CapSede");
    if (nome == QLatin1String("comune azienda"))
        return DatoComune(q.value(QStringLiteral("IDComuneSede")), 0);
    if (nome == QLatin1String("provincia azienda"))
        return DatoComune(q.value(QStringLiteral("IDComuneSede")), 1);
    return {};
}

QString ValorePaziente(const QString &nome)
{
    if (!frmDatiStile)
        return {};
    const QSqlQuery &p = DatiPaziente().qAnagrafica;
    if (!p.isActive() || !p.isValid())
        return {};
    const bool maschio = DatiPaziente().ISMaschio();
    const auto v = [&p](const char *colonna) { return ValoreRiga(p, QString::fromLatin1(colonna)); };
    // Words that depend on the patient's sex: the first form for a male patient, the second
    // otherwise.
    static const QList<std::pair<const char *, std::pair<const char *, const char *>>> persona = {
        {"sig/sig.ra", {"Sig.", "Sig.ra"}}, {"al/alla", {"al", "alla"}}, {"il/la", {"il", "la"}},
        {"gli/le", {"gli", "le"}},          {"o/a", {"o", "a"}},         {"sesso paziente", {"M", "F"}}};
    for (const auto &[chiave, forme] : persona)
        if (nome == QLatin1String(chiave))
            return QString::fromUtf8(maschio ? forme.first : forme.second);
    if (nome == QLatin1String("nome paziente"))
        return v("Nome");
    if (nome == QLatin1String("cognome paziente"))
        return v("Cognome");
    if (nome == QLatin1String("data nascita paziente"))
        return DataTesto(p.value(QStringLiteral("Data_nascita")));
    if (nome == QLatin1String("comune nascita paziente"))
        return DatoComune(p.value(QStringLiteral("ID_Citta_Nascita")), 0);
    if (nome == QLatin1String("comune residenza paziente"))
        return DatoComune(p.value(QStringLiteral("Residenza_ID_Citta")), 0);
    if (nome == QLatin1String("provincia paziente"))
        return DatoComune(p.value(QStringLiteral("Residenza_ID_Citta")), 1);
    if (nome == QLatin1String("regione paziente"))
        return DatoComune(p.value(QStringLiteral("Residenza_ID_Citta")), 2);
    if (nome == QLatin1String("indirizzo paziente"))
        return (v("Residenza_indirizzo") + QLatin1Char(' ') + v("Residenza_numero")).trimmed();
    if (nome == QLatin1String("cap paziente"))
        return v("Residenza_CAP");
    if (nome == QLatin1String("asl paziente"))
        return v("ASL_numero");
    if (nome == QLatin1String("cf paziente"))
        return v("ASL_codice_fiscale");
    return {};
}

QString ValoreMedico(const QString &nome)
{
    if (!frmDatiStile)
        return {};
    const QSqlQuery &m = DatiMedico().qMedici;
    if (!m.isActive() || !m.isValid())
        return {};
    const auto v = [&m](const char *colonna) { return ValoreRiga(m, QString::fromLatin1(colonna)); };
    static const QList<std::pair<const char *, const char *>> colonne = {
        {"nome medico", "Nome"},          {"cognome medico", "Cognome"},
        {"titolo medico", "Titolo"},      {"cap medico", "CAP"},
        {"cf medico", "CodiceFiscale"},   {"pi medico", "PartitaIVA"},
        {"telefono medico", "Telefono"},  {"email medico", "Email"},
        {"fax medico", "Fax"},            {"n. ordine medico", "NumeroIscrizioneOrdine"},
        {"asl medico", "CodiceASL"},      {"inail medico", "CodiceINAIL"},
        {"inps medico", "CodiceINPS"}};
    for (const auto &[chiave, colonna] : colonne)
        if (nome == QLatin1String(chiave))
            return v(colonna);
    if (nome == QLatin1String("n. convenzione medico")) {
        const QVariant n = m.value(QStringLiteral("NumeroConvenzionato"));
        // A null or zero number counts as none and gives an empty text.
        return n.isNull() || n.toInt() == 0 ? QString() : n.toString();
    }
    if (nome == QLatin1String("indirizzo medico"))
        return (v("Indirizzo") + QLatin1Char(' ') + v("Numero")).trimmed();
    if (nome == QLatin1String("data laurea medico"))
        return DataTesto(m.value(QStringLiteral("DataLaurea")));
    // The position in the list is the quale passed to DatoComune: municipality, province, region.
    for (int quale = 0; quale < 3; ++quale)
        if (nome == QStringList{"comune medico", "provincia medico", "regione medico"}.at(quale))
            return DatoComune(m.value(QStringLiteral("IDCitta")), quale);
    if (nome == QLatin1String("specializzazione medico"))
        return SpecializzazioniMedico();
    return {};
}
}

namespace ModelliTesto {

QString NomeCampo(const QString &tag)
{
    // When a guillemet is present, the first and last characters are dropped; for example, "«Nome
    // Paziente»" becomes "nome paziente".
    QString nome = tag.trimmed();
    if (nome.contains(QChar(0x00AB)) && nome.size() >= 2)
        nome = nome.mid(1, nome.size() - 2);
    return nome.trimmed().toLower();
}

QStringList CampiNoti()
{
    // Listed without their marks; each is wrapped in « and » below.
    static const char *const nomi[] = {
        "INTESTAZIONE", "data", "Testo 1", "nome paziente", "cognome paziente", "sig/sig.ra", "al/alla", "il/la",
        "gli/le", "o/a", "sesso paziente", "data nascita paziente", "comune nascita paziente",
        "comune residenza paziente", "provincia paziente", "regione paziente", "indirizzo paziente", "cap paziente",
        "asl paziente", "cf paziente", "titolo medico", "nome medico", "cognome medico", "indirizzo medico",
        "cap medico", "comune medico", "provincia medico", "regione medico", "cf medico", "pi medico",
        "telefono medico", "email medico", "fax medico", "data laurea medico", "n. ordine medico",
        "n. convenzione medico", "asl medico", "inail medico", "inps medico", "specializzazione medico",
        "ragione sociale azienda", "indirizzo azienda", "cap azienda", "comune azienda", "provincia azienda"};
    QStringList tag;
    for (const char *nome : nomi)
        tag << QChar(0x00AB) + QString::fromUtf8(nome) + QChar(0x00BB);
    return tag;
}

QList<CampoTesto> Campi(const QTextDocument &documento)
{
    QList<CampoTesto> campi;
    // Block iteration also covers the blocks inside table cells, so fields in tables are found.
    for (QTextBlock b = documento.begin(); b.isValid(); b = b.next()) {
        for (auto it = b.begin(); !it.atEnd(); ++it) {
            const QTextFragment f = it.fragment();
            const QTextCharFormat formato = f.charFormat();
            if (!f.isValid() || !formato.isAnchor() || !formato.anchorHref().startsWith(prefissoCampo))
                continue;
            // The tag follows the prefix; a blank tag is not a field.
            const QString tag = formato.anchorHref().mid(prefissoCampo.size());
            if (tag.trimmed().isEmpty())
                continue;
            // Runs of one field in different formats are one field.
            if (!campi.isEmpty() && campi.last().Nome == tag
                && campi.last().Inizio + campi.last().Lunghezza == f.position())
                campi.last().Lunghezza += f.length();
            else
                campi.append({tag, f.position(), f.length()});
        }
    }
    return campi;
}

void SegnaCampo(QTextDocument &documento, int inizio, int lunghezza, const QString &tag)
{
    QTextCursor c(&documento);
    c.setPosition(inizio);
    c.setPosition(inizio + lunghezza, QTextCursor::KeepAnchor);
    QTextCharFormat formato;
    // mergeCharFormat adds only the anchor properties, leaving the run's font and colour as they
    // were.
    formato.setAnchor(true);
    formato.setAnchorHref(prefissoCampo + tag);
    c.mergeCharFormat(formato);
}

bool Carica(QTextDocument &documento, const QString &file, QString *errore)
{
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly)) {
        // The message is given only when the caller asked for one.
        if (errore)
            *errore = f.errorString();
        return false;
    }
    const QString cartella = QFileInfo(file).absolutePath();
    // Set before setHtml, so every picture and style sheet read while parsing goes through
    // RisorsaConfinata, confined to this file's folder.
    documento.setResourceProvider([cartella](const QUrl &nome) { return RisorsaConfinata(nome, cartella); });
    documento.setHtml(QString::fromUtf8(f.readAll()));
    TogliAspettoLink(documento);
    // Set before FissaImmagini, which finds the template's folder through this meta information.
    documento.setMetaInformation(QTextDocument::DocumentUrl, QFileInfo(file).absoluteFilePath());
    FissaImmagini(documento);
    return true;
}

bool Salva(const QTextDocument &documento, const QString &file, QString *errore)
{
    QSaveFile f(file);
    // QSaveFile replaces the file only on commit, so a failed write leaves the existing template
    // untouched.
    const bool scritto = f.open(QIODevice::WriteOnly) && f.write(documento.toHtml().toUtf8()) >= 0 && f.commit();
    if (!scritto && errore)
        *errore = f.errorString();
    return scritto;
}

bool InserisciIntestazione(QTextDocument &documento, const QString &fileIntestazione, QString *errore)
{
    QTextDocument intestazione;
    // The letterhead is loaded with Carica, so its own resources are confined to the letterhead's
    // folder.
    if (!Carica(intestazione, fileIntestazione, errore))
        return false;
    QTextCursor c(&documento);
    c.movePosition(QTextCursor::Start);
    // Inserted at the very start, before anything the template already holds.
    c.insertFragment(QTextDocumentFragment(&intestazione));
    c.insertBlock();   // the letterhead's last paragraph stays apart from the text
    // Run again on the whole document so the pictures that just arrived with the letterhead also
    // get their stored answer, resolved against this document's folder.
    FissaImmagini(documento);
    return true;
}
}

QString TfrmStampaTesti::GetFieldValueFromDatabase(const QString &tag, bool *trovato)
{
    // Normalized, so "«Nome Paziente»" and "nome paziente" ask for the same value.
    const QString nome = ModelliTesto::NomeCampo(tag);
    QString valore;
    // The letterhead field counts as found with an empty value: it is never collected as unknown,
    // and FillFields replaces it with nothing.
    if (nome == tagIntestazione) {
        if (trovato)
            *trovato = true;
        return {};
    }
    // Dispatch by name: "data" is today's date; names containing "azienda" go to the company only
    // in that edition; names ending in "paziente" or holding a slash, such as "sig/sig.ra", go to
    // the patient; all others go to the doctor.
    if (nome == QLatin1String("data"))
        valore = FormattaData(Orologio::Oggi());
    else if (EdizioneOrlanda() && nome.contains(QLatin1String("azienda")))
        valore = ValoreAzienda(nome);
    else if (nome.endsWith(QLatin1String("paziente")) || nome.contains(QLatin1Char('/')))
        valore = ValorePaziente(nome);
    else
        valore = ValoreMedico(nome);
    // A known field whose data are empty counts as not found, so it can be collected and asked of
    // the user.
    if (trovato)
        *trovato = !valore.isEmpty();
    return valore;
}

bool TfrmStampaTesti::ContieneIntestazione(const QTextDocument &documento)
{
    const QList<CampoTesto> campi = ModelliTesto::Campi(documento);
    return std::any_of(campi.cbegin(), campi.cend(),
                       [](const CampoTesto &c) { return ModelliTesto::NomeCampo(c.Nome) == tagIntestazione; });
}

void TfrmStampaTesti::FillFields(QTextDocument &documento, QList<TCampoNonStandard> *campi, bool raccogli)
{
    // The body-text place is looked for once over the whole document, tables included.
    m_testo = QTextCursor();
    const auto voce = [campi](const QString &tag) -> TCampoNonStandard * {
        if (campi)
            for (TCampoNonStandard &c : *campi)
                if (c.Nome.compare(tag, Qt::CaseInsensitive) == 0)
                    return &c;
        return nullptr;
    };
    struct Riempimento
    {
        CampoTesto campo;
        bool testo = false;   // the body-text place
        bool trovato = false;
        QString valore;
    };
    QList<Riempimento> riempimenti;
    for (const CampoTesto &campo : ModelliTesto::Campi(documento)) {
        Riempimento r{campo, false, false, QString()};
        // Any field whose lower-case name contains "testo 1" is the body place; if there are
        // several, the backward pass handles the first one last, so m_testo ends there.
        r.testo = campo.Nome.toLower().contains(QLatin1String("testo 1"));
        if (!r.testo)
            r.valore = GetFieldValueFromDatabase(campo.Nome, &r.trovato);
        // A field written twice is asked once; both places get the answer.
        if (!r.testo && !r.trovato && raccogli && campi && !voce(campo.Nome))
            campi->append({campo.Nome, QString(), -1});
        riempimenti.append(r);
    }
    // From the end, so that the places of the fields still to fill stay as they were.
    for (auto it = riempimenti.crbegin(); it != riempimenti.crend(); ++it) {
        const CampoTesto &campo = it->campo;
        if (it->testo) {
            QTextCursor primo(&documento);
            // A cursor's character format is that of the character before its position, so Inizio
            // + 1 reads the field's first character and the body text takes the field's look.
            primo.setPosition(campo.Inizio + 1);
            m_formatoTesto = primo.charFormat();
            Sostituisci(documento, campo, QString());
            m_testo = QTextCursor(&documento);
            m_testo.setPosition(campo.Inizio);
        } else if (it->trovato) {
            Sostituisci(documento, campo, it->valore);
        } else if (TCampoNonStandard *c = raccogli ? nullptr : voce(campo.Nome); c && !c->Valore.isEmpty()) {
            Sostituisci(documento, campo, c->Valore);
            if (c->Valore.contains(QLatin1Char('\n')) || c->Valore.contains(QLatin1Char('\r')))
                c->Posizione = campo.Inizio;
        }
    }
}

void TfrmStampaTesti::InserisciTesto()
{
    // Nothing is written when the document has no body place or there is no body text.
    if (m_testo.isNull() || TCampiTesti::Testo.isEmpty())
        return;
    QTextCursor c = m_testo;
    // Written in the format saved from the body-text field.
    c.insertText(TCampiTesti::Testo, m_formatoTesto);
}

bool TfrmStampaTesti::StampaDocumento(const QString &file, bool riempi, QPagedPaintDevice *dispositivo, QString *errore)
{
    QTextDocument documento;
    // A null device and a file that cannot be loaded give the same message; Carica's own error
    // text is not passed on.
    if (!dispositivo || !ModelliTesto::Carica(documento, file)) {
        if (errore)
            *errore = QStringLiteral("Impossbile trovare il documento ") + file;
        return false;
    }
    // Filled with no list of non-standard fields, so fields without data keep their tag text.
    if (riempi)
        FillFields(documento, nullptr, false);
    InserisciTesto();
    documento.print(dispositivo);
    return true;
}
