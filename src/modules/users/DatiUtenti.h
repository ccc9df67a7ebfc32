#pragma once
#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>

class RecordSet;

// Users of the program (rows of "Medici") and the rules of logging in.
namespace Utenti {

QString NomeRuolo(int tipoUtente);   // "Amministratore", "Medico", "Segretaria"; other values: empty

struct Utente
{
    int IDMedico = 0;
    QString UserName;
    int TipoUtente = 0;
};

// Every user, sorted by name; ok false (errore says why) when they could not be read.
QList<Utente> Elenco(const QSqlDatabase &db, bool *ok = nullptr, QString *errore = nullptr);

// With no user at all, adds the administrator with the initial password (kept as a hash).
bool CreaAmministratoreSeVuoto(const QSqlDatabase &db, const QString &passwordIniziale, QString *errore = nullptr);

// True when the only user still has the initial password: the login offers it.
// False with errore filled when the users could not be read.
bool PasswordAncoraIniziale(const QSqlDatabase &db, const QString &passwordIniziale, QString *errore = nullptr);

// Checks the password of a user; on success tells the user's role. False with errore
// filled when the user could not be read (empty for a wrong password).
bool Accedi(const QSqlDatabase &db, int idMedico, const QString &password, int *tipoUtente, QString *errore = nullptr);

// The rows the users' forms edit: one user's, with its specialisations, and every user's.
[[nodiscard]] bool ApriMedico(RecordSet *medici, const QSqlDatabase &db, int IDMedico);
[[nodiscard]] bool ApriSpecializzazioni(RecordSet *specializzazioni, const QSqlDatabase &db, int IDMedico);
[[nodiscard]] bool ApriMedici(RecordSet *medici, const QSqlDatabase &db);

// Checks of a new user, in their order. Answers the message to show (empty when
// all is well) and which field to focus: 0 name, 1 password, 2 repeated password.
QString ControllaNuovoUtente(const QString &nome, const QString &password, const QString &ripeti,
                             const QStringList &nomiEsistenti, int *campo);

// Checks of the password chosen in place of the initial one, in their order: the
// message to show (empty when all is well) and the field to focus: 0 the new
// password, 1 the repeated one.
QString ControllaNuovaPassword(const QString &nuova, const QString &ripeti, const QString &iniziale, int *campo);
// Replaces a user's password (kept as a hash).
bool CambiaPassword(const QSqlDatabase &db, int idMedico, const QString &password, QString *errore = nullptr);

// Hashes clear-text passwords left by older archives. Answers the rows changed, -1 on error.
int ProteggiPasswordInChiaro(const QSqlDatabase &db, QString *errore = nullptr);
// The archive upgrade steps of the users' table.
void RegistraPassiStruttura();
}
