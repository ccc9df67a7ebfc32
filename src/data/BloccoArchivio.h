#pragma once
#include <QString>

#include <functional>

// The archive's lock: a file in the archive folder that every running program holds
// shared (flock) while it works on the archive, and that an operation replacing the
// archive's files (restore, compaction, drug catalogue swap) holds exclusively. Each
// holder writes a line into it (host, user, since when, process), so that a refusal
// can say who holds the archive. Two programs on one archive stay allowed for
// ordinary work.
namespace BloccoArchivio {

// "ArchivioInUso.lck"
QString NomeFile();
QString File(const QString &cartella);

// The text of a refusal: "L'archivio è in uso su un'altra postazione o in un'altra
// finestra del programma", with the holders named when their lines are there.
QString MessaggioInUso(const QString &cartella);

// This program's shared hold on the archive folder (a second call on another folder,
// or on a folder that took the place of the one held, moves it). False, with the
// reason, while an operation replacing the archive holds it exclusively elsewhere.
bool Condividi(const QString &cartella, QString *errore = nullptr);
void Rilascia();
// The folder of the shared hold; empty when none.
QString CartellaCondivisa();

// Each replacing operation names the step it has reached ("farmaci: sostituito"):
// the tests stop it there to see what the next start finds.
void OsservaPassi(std::function<void(const QString &passo)> osservatore);
void Passo(const QString &passo);
}

// The exclusive hold while it lives: the program's own shared hold on the folder is
// turned exclusive (and back to shared at the end). Preso() is false, and Errore()
// names the holders, when another program or window holds the archive.
class TBloccoEsclusivo
{
public:
    explicit TBloccoEsclusivo(const QString &cartella);
    ~TBloccoEsclusivo();
    TBloccoEsclusivo(const TBloccoEsclusivo &) = delete;
    TBloccoEsclusivo &operator=(const TBloccoEsclusivo &) = delete;

    bool Preso() const { return m_fd >= 0 || m_senzaCartella; }
    QString Errore() const { return m_errore; }
    // The folder of this hold has taken the place of the folder of the program's
    // shared hold (a restore): the hold ends as the program's shared hold on it.
    void DiventaCondiviso();

private:
    int m_fd = -1;
    bool m_propria = true;   // false: the program's shared hold, turned exclusive
    bool m_senzaCartella = false;
    QString m_cartella, m_errore;
};
