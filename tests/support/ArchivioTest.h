#pragma once
#include "AmbienteTest.h"

#include <QSqlDatabase>
#include <QString>
#include <QVariantMap>
#include <memory>

// A whole program environment for form tests: private folders, the settings and
// globals of a started program, a fresh copy of the empty archive with its four
// connections open, and a logged-in user. Everything is undone by the destructor.
class ArchivioTemporaneo
{
public:
    // tipoUtente: 0 administrator, 1 doctor, 2 secretary (a user of that role is
    // created when needed and becomes the current user). orlanda picks the edition.
    explicit ArchivioTemporaneo(int tipoUtente = 0, bool orlanda = false);
    ~ArchivioTemporaneo();

    bool pronto() const { return m_pronto; }
    QString errore() const { return m_errore; }
    QString cartella() const;               // the archive folder
    QSqlDatabase clinica() const;           // cnCartellaClinica
    RispostaMessaggi &risposte() { return *m_risposte; }

    // Inserts a patient (Cognome, Nome, Maschio, Data_nascita as ISO, TDP 1 unless given)
    // with its search keys and answers its IDPaziente.
    int nuovoPaziente(const QString &cognome, const QString &nome, const QVariantMap &altri = {});
    // Runs a statement with bound values; answers false on failure.
    bool esegui(const QString &sql, const QVariantList &valori = {});
    QVariant valore(const QString &sql, const QVariantList &valori = {});
    // Runs the statements (each with the same values) through a connection of its own
    // to the archive, as another workstation would: to the file, or to the same
    // server database.
    bool eseguiDaAltraPostazione(const QStringList &istruzioni, const QVariantList &valori = {});

private:
    AmbienteTemporaneo m_ambiente;
    std::unique_ptr<RispostaMessaggi> m_risposte;
    bool m_pronto = false;
    QString m_errore;
};

// A program at the very start of a run, before the data module exists: private
// folders, the settings and globals and, when asked, the installation's empty
// archive copied to the default archive folder as a first start does.
class AvvioTemporaneo
{
public:
    explicit AvvioTemporaneo(bool archivioVuoto);
    ~AvvioTemporaneo();
    bool pronto() const { return m_pronto; }
    RispostaMessaggi &risposte() { return m_risposte; }

private:
    AmbienteTemporaneo m_ambiente;
    RispostaMessaggi m_risposte;
    bool m_pronto = false;
};
