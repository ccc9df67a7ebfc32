/*
 * Gathers the helpers behind the patient demographics: age and CAP checks, the patient's photo
 * file, and reading and adding countries and municipalities. It also works out the birthplace code
 * for the tax code, opens the Anagrafica and phone record sets, and fills the choice lists.
 * Queries run through Connessione::Esegui with bound values. An empty optional means the query
 * failed; a present one holds the answer, which may be empty, false or a default record.
 */
#include "modules/patients/DatiAnagrafici.h"

#include "data/Comuni.h"
#include "data/Connessione.h"

#include "core/UCommon.h"
#include "data/RecordSet.h"
#include "data/UDatiStile.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QImageReader>
#include <QSqlError>
#include <QSqlQuery>

// Empty for an unreadable date or an age outside 0-160, so a birth date in the future shows no
// age.
QString EtaAnagrafica(const QString &testoData, const QDate &oggi)
{
    const QDate nascita = LeggiData(testoData);
    if (!nascita.isValid())
        return {};
    const int anni = EtaInAnni(nascita, oggi);
    return anni < 0 || anni > 160 ? QString() : QString::number(anni);
}

// An empty CAP is accepted; length is checked before digits, so "123" reports the length and
// "1234a" the digits.
QString ErroreCAP(const QString &cap)
{
    if (cap.isEmpty())
        return {};
    if (cap.size() != 5)
        return QStringLiteral("Il Cap deve contenere cinque cifre!");
    if (!TestoNumerico(cap))
        return QStringLiteral("Il Cap può contenere solo caratteri numerici!");
    return {};
}

// Only "ID.ext" files count; a name with a further dot such as "12.old.jpg" is skipped. For each
// lower-cased extension the first file in name order is kept. The search tries the requested
// format, then jpg, tiff, bmp, gif, png, then any other format Qt can read: asking for "PNG" with
// 12.jpg and 12.png present returns 12.png.
QString FileFotoPaziente(const QString &cartella, int IDPaziente, const QString &formato)
{
    if (IDPaziente <= 0)
        return {};
    // Extension (lower case) -> file: the folder may hold "12.JPG" as well as "12.jpg".
    const QString prefisso = QString::number(IDPaziente) + QLatin1Char('.');
    QHash<QString, QString> trovati;
    const QStringList nomi = QDir(cartella).entryList({prefisso + QLatin1Char('*')}, QDir::Files, QDir::Name);
    for (const QString &nome : nomi) {
        const QString estensione = nome.mid(prefisso.size()).toLower();
        if (!estensione.isEmpty() && !estensione.contains(QLatin1Char('.')) && !trovati.contains(estensione))
            trovati.insert(estensione, nome);
    }
    QStringList ordine{formato.toLower()};
    for (const char *e : {"jpg", "tiff", "bmp", "gif", "png"})
        if (QString::fromLatin1(e) != ordine.first())
            ordine << QString::fromLatin1(e);
    for (const QByteArray &f : QImageReader::supportedImageFormats())
        if (!ordine.contains(QString::fromLatin1(f).toLower()))
            ordine << QString::fromLatin1(f).toLower();
    for (const QString &estensione : std::as_const(ordine))
        if (trovati.contains(estensione))
            return cartella + QLatin1Char('/') + trovati.value(estensione);
    return {};
}

namespace {
// The columns are read by position, so the SELECT must list ID, Descrizione and CodiceCF in that
// order. No matching row gives a default TStato, which callers test through ID 0.
std::optional<TStato> leggiStato(const QSqlDatabase &standards, const QString &sql, const QVariant &valore, QString *errore)
{
    QSqlQuery q(standards);
    q.setForwardOnly(true);
    if (!Connessione::Esegui(q, sql, {valore}, errore))
        return std::nullopt;
    if (!q.next())
        return TStato{};
    return TStato{q.value(0).toInt(), q.value(1).toString(), q.value(2).toString()};
}
}

std::optional<TStato> TrovaStato(const QSqlDatabase &standards, const QString &nome, QString *errore)
{
    // Both sides are folded by piega, so accents and case do not matter. When several rows share
    // the folded name, the first by Cessato and then ID wins.
    return leggiStato(standards,
                      QStringLiteral("SELECT \"ID\", \"Descrizione\", \"CodiceCF\" FROM \"Stati\" "
                                     "WHERE piega(\"Descrizione\") = piega(?) ORDER BY \"Cessato\", \"ID\""),
                      nome.trimmed(), errore);
}

std::optional<TStato> StatoDaID(const QSqlDatabase &standards, int ID, QString *errore)
{
    return leggiStato(standards, QStringLiteral("SELECT \"ID\", \"Descrizione\", \"CodiceCF\" FROM \"Stati\" WHERE \"ID\" = ?"),
                      ID, errore);
}

int AggiungiStato(const QSqlDatabase &standards, const QString &nome, QString *errore)
{
    QSqlQuery q(standards);
    // The key clause for "ID" is appended so that ChiaveInserita can read the new row's key; 0
    // means the insert failed.
    if (!Connessione::Esegui(q,
                             QStringLiteral("INSERT INTO \"Stati\" (\"Descrizione\") VALUES (?)")
                                 + Connessione::RestituisciChiave(standards, QStringLiteral("ID")),
                             {nome.trimmed()}, errore))
        return 0;
    return Connessione::ChiaveInserita(q).toInt();
}

// Answers an error text, empty on success; luogo and codice are written only on success.
QString LuogoNascitaCodiceFiscale(const QString &comune, const QString &stato, const QSqlDatabase &standards,
                                  QString &luogo, QString &codice)
{
    if (comune.trimmed().isEmpty()) {
        // Born abroad: the country stands in for the municipality with its Z code.
        if (stato.trimmed().isEmpty())
            return QStringLiteral("Non è stato inserito il comune di nascita paziente.");
        QString errore;
        const std::optional<TStato> trovato = TrovaStato(standards, stato, &errore);
        if (!trovato)
            return QStringLiteral("Impossibile leggere gli stati esteri: ") + errore;
        const TStato &s = *trovato;
        if (s.ID == 0)
            return QStringLiteral("Lo stato di nascita non esiste.");
        if (s.CodiceCF.trimmed().isEmpty())
            return QStringLiteral("Il codice dello stato non è stato trovato.");
        luogo = s.Descrizione;
        codice = s.CodiceCF.trimmed();
        return {};
    }
    // Without frmDatiStile the municipality counts as not found.
    const TComune *c = frmDatiStile ? Comuni().TrovaComune(comune) : nullptr;
    if (!c)
        return QStringLiteral("Il comune di nascita non esiste.");
    if (c->CodiceCF.trimmed().isEmpty())
        return QStringLiteral("Il codice del comune non è stato trovato.");
    luogo = c->Descrizione;
    codice = c->CodiceCF.trimmed();
    return {};
}

bool ApriRigaAnagrafica(RecordSet *anagrafica, int IDPaziente)
{
    anagrafica->setTable(QStringLiteral("Anagrafica"), QStringLiteral("IDPaziente"));
    return anagrafica->open(DBCartella(), QStringLiteral("SELECT * FROM \"Anagrafica\" WHERE \"IDPaziente\" = ?"),
                            {IDPaziente});
}

bool ApriTelefoni(RecordSet *telefoni, int IDPaziente)
{
    telefoni->setTable(QStringLiteral("AnagraficaTelefono"), QStringLiteral("ID"));
    if (!telefoni->open(DBCartella(),
                        QStringLiteral("SELECT * FROM \"AnagraficaTelefono\" WHERE \"IDPaziente\" = ? ORDER BY \"ID\""),
                        {IDPaziente}))
        return false;
    // The phone's "Tipo" text is looked up from IDTipo in the lookups database.
    telefoni->addLookupField(QStringLiteral("Tipo"), QStringLiteral("IDTipo"), DBLookups(),
                             QStringLiteral("SELECT \"Descrizione\" FROM \"ListaDescrizioniTelefono\" WHERE \"IdTipo\" = ?"));
    return true;
}

std::optional<QStringList> NomiStati(QString *errore)
{
    // DISTINCT, because several rows of "Stati" may share a description.
    return LeggiTesti(DBStandards(), QStringLiteral("SELECT DISTINCT \"Descrizione\" FROM \"Stati\" ORDER BY \"Descrizione\""),
                      {}, errore);
}

std::optional<Elenco> GradiIstruzione(QString *errore)
{
    return LeggiElenco(DBLookups(), QStringLiteral("SELECT \"ID\", \"Descrizione\" FROM \"ListaGradoIstruzione\" ORDER BY \"ID\""),
                       {}, errore);
}

std::optional<Elenco> TipologieAssistenza(QString *errore)
{
    return LeggiElenco(DBLookups(),
                       QStringLiteral("SELECT \"ID\", \"Descrizione\" FROM \"ListaTipologiaAssistenza\" ORDER BY \"ID\""), {},
                       errore);
}

std::optional<Elenco> TipiTelefono(QString *errore)
{
    return LeggiElenco(DBLookups(),
                       QStringLiteral("SELECT \"IdTipo\", \"Descrizione\" FROM \"ListaDescrizioniTelefono\" ORDER BY \"Descrizione\""),
                       {}, errore);
}

std::optional<Elenco> ProvinceRegione(int IDRegione, QString *errore)
{
    return LeggiElenco(DBStandards(),
                       QStringLiteral("SELECT \"IdProvincia\", \"Provincia\" FROM \"Provincie\" WHERE \"IdRegione\" = ? "
                                      "ORDER BY \"Provincia\""),
                       {IDRegione}, errore);
}

std::optional<bool> ComuneEsistente(const QString &nome, QString *errore)
{
    QSqlQuery q(DBStandards());
    q.setForwardOnly(true);
    // The same folded comparison as TrovaStato; true when at least one municipality matches.
    if (!Connessione::Esegui(q, QStringLiteral("SELECT \"IDComune\" FROM \"Comuni\" WHERE piega(\"Descrizione\") = piega(?)"),
                             {nome}, errore))
        return std::nullopt;
    return q.next();
}

int InserisciComune(const QString &nome, int IDProvincia, QString *errore)
{
    const QSqlDatabase standards = DBStandards();
    QSqlQuery q(standards);
    // Answers the new IDComune, 0 when the insert failed.
    if (!Connessione::Esegui(q,
                             QStringLiteral("INSERT INTO \"Comuni\" (\"Descrizione\", \"IDProvincia\") VALUES (?, ?)")
                                 + Connessione::RestituisciChiave(standards, QStringLiteral("IDComune")),
                             {nome, IDProvincia}, errore))
        return 0;
    return Connessione::ChiaveInserita(q).toInt();
}
