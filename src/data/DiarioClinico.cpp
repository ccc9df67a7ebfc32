/*
 * Turns a clinical record into its diary caption and keeps the "Diario Clinico" rows of one
 * patient and one kind of record in step with a module's rows. DescrizioneVoceDiario builds the
 * caption from named fields, and an empty caption means the record should have no diary row.
 * AggiornaDiarioClinico uses it for each row to decide whether to insert, update, delete or leave
 * the diary row. EliminaVoceDiario removes one record's row and also serves the records deleted by
 * the same write.
 */
#include "data/DiarioClinico.h"

#include "data/Connessione.h"
#include "data/RecordSet.h"

#include <QSqlError>
#include <QSqlQuery>

namespace {
// Longer texts keep 25 characters plus "...", so a 30-character text becomes 28 characters; 25 or
// fewer stay as they are.
QString taglia25(QString t)
{
    if (t.size() > 25)
        t = t.left(25) + QStringLiteral("...");
    return t;
}
}

QString DescrizioneVoceDiario(const CampoRiga &campo, int codiceEvento)
{
    // A null or non-numeric field gives 0 through toInt, so it counts as not measured.
    auto intero = [&](const char *nome) { return campo(QString::fromLatin1(nome)).toInt(); };
    auto testo = [&](const char *nome) { return campo(QString::fromLatin1(nome)).toString().trimmed(); };
    switch (codiceEvento) {
    // The caption lists the measures present. With Peso and FrequenzaCardiaca set it gives "Visita
    // : Peso, f.c.". With only Peso, "Peso, " is trimmed to "Peso," and the comma is chopped,
    // giving "Visita : Peso". Pressure needs both the minimum and the maximum.
    case ceVisita: {
        QString misure;
        if (intero("Peso") > 0)
            misure += QStringLiteral("Peso, ");
        if (intero("Altezza") > 0)
            misure += QStringLiteral("Alt, ");
        if (intero("PressioneArteriosaMin") > 0 && intero("PressioneArteriosaMax") > 0)
            misure += QStringLiteral("Press, ");
        if (intero("FrequenzaCardiaca") > 0)
            misure += QStringLiteral("f.c.");
        misure = misure.trimmed();
        if (misure.isEmpty())
            return {};
        if (misure.endsWith(QLatin1Char(',')))
            misure.chop(1);
        return QStringLiteral("Visita : ") + misure;
    }
    case ceTerapia: {
        QString farmaco = testo("Farmaco");
        if (farmaco.isEmpty())
            return {};
        // Only the text before the first "*" is kept as the drug's name.
        const int stella = farmaco.indexOf(QLatin1Char('*'));
        if (stella >= 0)
            farmaco = farmaco.left(stella);
        return QStringLiteral("Terapia : ") + farmaco;
    }
    case ceRichiesta: {
        const QString p = taglia25(testo("PrestazioneStr"));
        return p.isEmpty() ? QString() : QStringLiteral("Richiesta : ") + p;
    }
    case ceEsito: {
        const QString e = testo("DescrizionePrestazione");
        return e.isEmpty() ? QString() : QStringLiteral("Esito : ") + e;
    }
    case ceRicettaLibera: {
        // The text is cut to 25 characters before it is cut at the first line break, so
        // "Esami\naltro" gives "Esami" and the "..." is lost whenever a break falls within the
        // first 25 characters.
        QString r = taglia25(testo("TestoLibero"));
        const int cr = r.indexOf(QLatin1Char('\r'));
        if (cr >= 0)
            r = r.left(cr);
        // Texts typed here end lines with "\n" only.
        const int lf = r.indexOf(QLatin1Char('\n'));
        if (lf >= 0)
            r = r.left(lf);
        return r.isEmpty() ? QString() : QStringLiteral("Ricetta libera : ") + r;
    }
    // Doses 1 to 5 become an ordinal ("3º dose"), 6 becomes "dose unica" and 7 "Richiamo"; any
    // other value leaves that part empty. This case never returns an empty caption.
    case ceSomministrazione: {
        const int dose = intero("IDNumeroDose");
        QString d;
        if (dose >= 1 && dose <= 5)
            d = QString::number(dose) + QString::fromUtf8("º dose");
        else if (dose == 6)
            d = QStringLiteral("dose unica");
        else if (dose == 7)
            d = QStringLiteral("Richiamo");
        return QStringLiteral("Somm. ") + d + QStringLiteral(" Vacc. ") + testo("VaccinazioneStr");
    }
    // ceDocumento and any unknown code give an empty caption, so these records get no diary row
    // here.
    default:
        return {};
    }
}

QString TestoProssimaScadenza(const QString &descrizione, const QString &data)
{
    // The 40-character cut covers the 21-character prefix too, so only 19 characters of the
    // description survive: a 30-character description keeps 19 of them plus "...". The date is
    // added after the cut and is never cut.
    QString t = QStringLiteral(" Prossima scadenza : ") + descrizione;
    if (t.size() > 40)
        t = t.left(40) + QStringLiteral("...");
    return t + QStringLiteral(" (") + data + QLatin1Char(')');
}

bool EliminaVoceDiario(const QSqlDatabase &db, int IDPaziente, int IDRecordEvento, int codiceEvento, QString *errore)
{
    QSqlQuery q(db);
    q.prepare(QStringLiteral("DELETE FROM \"Diario Clinico\" WHERE \"IDPaziente\" = ? AND \"IDRecordEvento\" = ? "
                             "AND \"CodiceEvento\" = ?"));
    // The answer is false both on a failed query and when no row matched; only errore tells the
    // two apart.
    return Connessione::Esegui(q, {IDPaziente, IDRecordEvento, codiceEvento}, errore) && q.numRowsAffected() > 0;
}

bool AggiornaDiarioClinico(const QSqlDatabase &db, int IDPaziente, const RecordSet &righe, const QString &campoChiave,
                           const QString &campoData, bool ricostruisci, int codiceEvento,
                           const QVariantList &chiaviEliminate, bool *cambiato, QString *errore)
{
    bool modifiche = false;
    QSqlQuery q(db);
    // After this deletion cerca finds nothing, so every row that still has a caption is inserted
    // again.
    if (ricostruisci) {
        q.prepare(QStringLiteral("DELETE FROM \"Diario Clinico\" WHERE \"IDPaziente\" = ? AND \"CodiceEvento\" = ?"));
        if (!Connessione::Esegui(q, {IDPaziente, codiceEvento}, errore))
            return false;
        modifiche = true;
    }
    // The answer of EliminaVoceDiario is ignored: only a non-empty error stops the write, and a
    // key that had no diary row still sets modifiche.
    for (const QVariant &chiave : chiaviEliminate) {
        QString e;
        EliminaVoceDiario(db, IDPaziente, chiave.toInt(), codiceEvento, &e);
        if (!e.isEmpty()) {
            if (errore)
                *errore = e;
            return false;
        }
        modifiche = true;
    }

    // When the rows carry IDCodiceCIM it is written; otherwise the diary row keeps its own value,
    // or 0 for a new row.
    const bool conProblema = righe.hasField(QStringLiteral("IDCodiceCIM"));
    QSqlQuery cerca(db), aggiorna(db), inserisci(db), elimina(db);
    // The lookup matches on the record's key and event code only, not on the patient, and only its
    // first row is read.
    cerca.prepare(QStringLiteral("SELECT \"ID\", \"Data\", \"Descrizione\", \"IDCodiceCIM\" FROM \"Diario Clinico\" "
                                 "WHERE \"IDRecordEvento\" = ? AND \"CodiceEvento\" = ?"));
    aggiorna.prepare(QStringLiteral("UPDATE \"Diario Clinico\" SET \"Data\" = ?, \"Descrizione\" = ?, \"IDCodiceCIM\" = ? "
                                    "WHERE \"ID\" = ?"));
    inserisci.prepare(QStringLiteral("INSERT INTO \"Diario Clinico\" (\"IDPaziente\", \"Data\", \"Descrizione\", "
                                     "\"CodiceEvento\", \"IDRecordEvento\", \"IDCodiceCIM\") VALUES (?, ?, ?, ?, ?, ?)"));
    elimina.prepare(QStringLiteral("DELETE FROM \"Diario Clinico\" WHERE \"ID\" = ?"));

    for (int p = 0; p < righe.count(); ++p) {
        const RecordSet::Row riga = righe.rowAt(p);
        const QString descrizione = DescrizioneVoceDiario([&riga](const QString &c) { return riga.value(c); }, codiceEvento);
        const QString data = riga.value(campoData).toString();
        const QVariant idRecord = riga.value(campoChiave);
        cerca.addBindValue(idRecord);
        cerca.addBindValue(codiceEvento);
        if (!cerca.exec()) {
            if (errore)
                *errore = cerca.lastError().text();
            return false;
        }
        const bool trovato = cerca.next();
        const QVariant idDiario = trovato ? cerca.value(0) : QVariant();
        const QString dataDiario = trovato ? cerca.value(1).toString() : QString();
        const QString descrizioneDiario = trovato ? cerca.value(2).toString() : QString();
        const int problemaDiario = trovato ? cerca.value(3).toInt() : 0;
        // finish releases the result so the same prepared query can be bound again for the next
        // row.
        cerca.finish();
        if (descrizione.isEmpty() || data.isEmpty()) {
            // A record that lost what made it worth a diary entry loses the entry too.
            if (trovato) {
                if (!Connessione::Esegui(elimina, {idDiario}, errore))
                    return false;
                modifiche = true;
            }
            continue;
        }
        const int problema = conProblema ? riga.value(QStringLiteral("IDCodiceCIM")).toInt() : problemaDiario;
        if (trovato) {
            // Rows whose date, caption and problem are all unchanged are skipped, so an identical
            // save leaves cambiato false. The dates are compared as strings.
            if (dataDiario == data && descrizioneDiario == descrizione && problemaDiario == problema)
                continue;
            if (!Connessione::Esegui(aggiorna, {data, descrizione, problema, idDiario}, errore))
                return false;
        } else if (!Connessione::Esegui(inserisci, {IDPaziente, data, descrizione, codiceEvento, idRecord, problema}, errore)) {
            return false;
        }
        modifiche = true;
    }
    // cambiato is set only on this path; every early return with false leaves it untouched.
    if (cambiato)
        *cambiato = modifiche;
    return true;
}
