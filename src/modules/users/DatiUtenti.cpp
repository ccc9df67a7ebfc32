/*
 * Reads and changes the users kept in the "Medici" table, and holds the rules for their names and
 * passwords. A password is written only after Password::Hash and checked only through
 * Password::Verifica, so stored values are expected to be Argon2id strings.
 * ProteggiPasswordInChiaro converts any other stored value, in the archive upgrade step that
 * RegistraPassiStruttura registers as step 2. Queries run through Connessione::Esegui, and its
 * error text is handed back in errore; the Controlla functions use no database and only report the
 * first failed check with the field to focus.
 */
#include "modules/users/DatiUtenti.h"

#include "data/Connessione.h"

#include "modules/users/Password.h"
#include "data/AggiornaStruttura.h"
#include "data/RecordSet.h"

#include <QSqlQuery>
#include <QVariant>

namespace Utenti {

namespace {
// Shared by both password checks; the message below states the same number, so the two must change
// together.
constexpr int LunghezzaMinimaPassword = 6;
const char *const TestoPasswordCorta = "La Password deve essere almeno di 6 caratteri!";
const char *const TestoPasswordDiverse = "Le Password inserite sono diverse!";

// The message of a failed check, and the field it is about.
QString messaggioSuCampo(int *campo, int quale, const char *testo)
{
    if (campo)
        *campo = quale;
    return QString::fromUtf8(testo);
}
}

QString NomeRuolo(int tipoUtente)
{
    // The numbers are the values stored in "TipoUtente"; 0 is also the role
    // CreaAmministratoreSeVuoto gives the first user.
    switch (tipoUtente) {
    case 0: return QStringLiteral("Amministratore");
    case 1: return QStringLiteral("Medico");
    case 2: return QStringLiteral("Segretaria");
    default: return {};
    }
}

QList<Utente> Elenco(const QSqlDatabase &db, bool *ok, QString *errore)
{
    QList<Utente> utenti;
    QSqlQuery q(db);
    q.setForwardOnly(true);
    // Names are ordered through piega, and "IDMedico" breaks ties between equal names.
    const bool riuscita = Connessione::Esegui(
        q, QStringLiteral("SELECT \"IDMedico\", \"UserName\", \"TipoUtente\" FROM \"Medici\" ORDER BY piega(\"UserName\"), \"IDMedico\""),
        {}, errore);
    // When the query fails the loop never runs, so the answer is an empty list and only ok and
    // errore tell it apart from an archive with no users.
    while (riuscita && q.next())
        utenti.append({q.value(0).toInt(), q.value(1).toString(), q.value(2).toInt()});
    if (ok)
        *ok = riuscita;
    return utenti;
}

bool CreaAmministratoreSeVuoto(const QSqlDatabase &db, const QString &passwordIniziale, QString *errore)
{
    QSqlQuery q(db);
    if (!Connessione::Esegui(q, QStringLiteral("SELECT count(*) FROM \"Medici\""), {}, errore))
        return false;
    // A missing count row is treated like a count of zero, so the insert is still tried.
    if (q.next() && q.value(0).toInt() > 0)
        return true;
    // Releases the count's result so the same query object can run the insert.
    q.finish();
    const QString hash = Password::Hash(passwordIniziale);
    if (hash.isEmpty()) {
        if (errore)
            *errore = QStringLiteral("Impossibile proteggere la password");
        return false;
    }
    // The administrator's id is left to the database; only the name, the hash and role 0 are
    // given.
    return Connessione::Esegui(
        q, QStringLiteral("INSERT INTO \"Medici\" (\"UserName\", \"Password\", \"TipoUtente\") VALUES (?, ?, 0)"),
        {QStringLiteral("Amministratore"), hash}, errore);
}

bool PasswordAncoraIniziale(const QSqlDatabase &db, const QString &passwordIniziale, QString *errore)
{
    QSqlQuery q(db);
    q.setForwardOnly(true);
    if (!Connessione::Esegui(q, QStringLiteral("SELECT \"Password\" FROM \"Medici\""), {}, errore))
        return false;
    QStringList hash;
    while (q.next())
        hash << q.value(0).toString();
    // Exactly one row is required: with no users, or with two or more, the answer is false even if
    // one of them still has the initial password.
    return hash.size() == 1 && Password::Verifica(hash.first(), passwordIniziale);
}

bool Accedi(const QSqlDatabase &db, int idMedico, const QString &password, int *tipoUtente, QString *errore)
{
    // Cleared first, so after a false answer errore holds text only when the query itself failed;
    // an unknown id or a wrong password leaves it empty.
    if (errore)
        errore->clear();
    QSqlQuery q(db);
    q.setForwardOnly(true);
    if (!Connessione::Esegui(q, QStringLiteral("SELECT \"Password\", \"TipoUtente\" FROM \"Medici\" WHERE \"IDMedico\" = ?"),
                             {idMedico}, errore)
        || !q.next())
        return false;
    if (!Password::Verifica(q.value(0).toString(), password))
        return false;
    // The role is written only after the password matched, so a failed login leaves tipoUtente
    // untouched.
    if (tipoUtente)
        *tipoUtente = q.value(1).toInt();
    return true;
}

bool ApriMedico(RecordSet *medici, const QSqlDatabase &db, int IDMedico)
{
    // "IDMedico" is named as the key so the record set can write its edits back to that row.
    medici->setTable(QStringLiteral("Medici"), QStringLiteral("IDMedico"));
    return medici->open(db, QStringLiteral("SELECT * FROM \"Medici\" WHERE \"IDMedico\" = ?"), {IDMedico});
}

bool ApriSpecializzazioni(RecordSet *specializzazioni, const QSqlDatabase &db, int IDMedico)
{
    specializzazioni->setTable(QStringLiteral("MediciSpecializzazione"));
    return specializzazioni->open(db, QStringLiteral("SELECT * FROM \"MediciSpecializzazione\" WHERE \"IDMedico\" = ?"),
                                  {IDMedico});
}

bool ApriMedici(RecordSet *medici, const QSqlDatabase &db)
{
    return medici->open(db, QStringLiteral("SELECT * FROM \"Medici\" ORDER BY \"IDMedico\""));
}

QString ControllaNuovoUtente(const QString &nome, const QString &password, const QString &ripeti,
                             const QStringList &nomiEsistenti, int *campo)
{
    // Checks run in this order and the first failure wins: empty name, passwords that differ, name
    // shorter than 6, password shorter than 6, name already used.
    auto esito = [campo](int c, const char *testo) { return messaggioSuCampo(campo, c, testo); };
    if (nome.trimmed().isEmpty())
        return esito(0, "Inserire il Nome Utente!");
    if (password != ripeti)
        return esito(2, TestoPasswordDiverse);
    if (nome.size() < 6)
        return esito(0, "Il Nome Utente deve essere almeno di 6 caratteri!");
    if (password.size() < LunghezzaMinimaPassword)
        return esito(1, TestoPasswordCorta);
    for (const QString &esistente : nomiEsistenti)
        if (esistente.trimmed().compare(nome.trimmed(), Qt::CaseInsensitive) == 0)
            return esito(0, "Il Nome Utente inserito esiste già nell'archivio!");
    return {};
}

QString ControllaNuovaPassword(const QString &nuova, const QString &ripeti, const QString &iniziale, int *campo)
{
    auto esito = [campo](int c, const char *testo) { return messaggioSuCampo(campo, c, testo); };
    // The length is checked before the comparison with the initial password, and only then the
    // repeat, so field 1 is reported only for a good new password.
    if (nuova.size() < LunghezzaMinimaPassword)
        return esito(0, TestoPasswordCorta);
    if (nuova == iniziale)
        return esito(0, "La nuova Password deve essere diversa da quella iniziale!");
    if (nuova != ripeti)
        return esito(1, TestoPasswordDiverse);
    return {};
}

bool CambiaPassword(const QSqlDatabase &db, int idMedico, const QString &password, QString *errore)
{
    const QString hash = Password::Hash(password);
    QSqlQuery q(db);
    QString motivo;
    // With an empty hash the update is never run.
    const bool eseguita = !hash.isEmpty()
                          && Connessione::Esegui(q, QStringLiteral("UPDATE \"Medici\" SET \"Password\" = ? WHERE \"IDMedico\" = ?"),
                                                 {hash, idMedico}, &motivo);
    // Exactly one changed row is required: an id with no user runs without error and still fails
    // here.
    if (eseguita && q.numRowsAffected() == 1)
        return true;
    if (errore)
        *errore = hash.isEmpty() ? QStringLiteral("Impossibile proteggere la password")
                  : eseguita     ? QStringLiteral("utente non trovato")
                                 : motivo;
    return false;
}

int ProteggiPasswordInChiaro(const QSqlDatabase &db, QString *errore)
{
    // Runs inside the caller's transaction (the schema upgrade's).
    QSqlQuery q(db);
    bool haPassword = false;
    // Archives without a "Password" column have nothing to convert and answer 0 without reading
    // rows.
    for (const Connessione::Colonna &c : Connessione::ColonneTabella(db, QStringLiteral("Medici")))
        haPassword = haPassword || c.nome.compare(QStringLiteral("Password"), Qt::CaseInsensitive) == 0;
    if (!haPassword)
        return 0;
    if (!Connessione::Esegui(q, QStringLiteral("SELECT \"IDMedico\", \"Password\" FROM \"Medici\""), {}, errore))
        return -1;
    QList<QPair<int, QString>> daProteggere;
    // Values already in hash form are skipped, so running the step again finds nothing and answers
    // 0.
    while (q.next())
        if (!Password::EHash(q.value(1).toString()))
            daProteggere.append({q.value(0).toInt(), q.value(1).toString()});
    // The whole result is read and released before any update, and the updates use a second query
    // object, so reading and writing never share one result.
    q.finish();
    QSqlQuery u(db);
    for (const auto &r : daProteggere) {
        const QString hash = Password::Hash(r.second);
        if (hash.isEmpty()) {
            if (errore)
                *errore = QStringLiteral("Impossibile proteggere le password");
            // Returns at the first failure; rows updated before it stay as they are, within the
            // caller's transaction.
            return -1;
        }
        if (!Connessione::Esegui(u, QStringLiteral("UPDATE \"Medici\" SET \"Password\" = ? WHERE \"IDMedico\" = ?"),
                                 {hash, r.first}, errore))
            return -1;
    }
    return int(daProteggere.size());
}

void RegistraPassiStruttura()
{
    // 2: passwords are kept only as hashes; older archives held them as typed.
    Struttura::RegistraPasso({2, [](QSqlDatabase &db, QString *errore) {
        const int cambiate = ProteggiPasswordInChiaro(db, errore);
        using Struttura::EsitoPasso;
        // -1 marks the step as failed, 0 as not needed, and any positive count as done.
        return cambiate < 0 ? EsitoPasso::Fallito : cambiate == 0 ? EsitoPasso::NonNecessario : EsitoPasso::Eseguito;
    }});
}
}
