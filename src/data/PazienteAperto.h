#pragma once
// The current patient as the archive holds it: the patient's row and diary, kept open
// for the main window and the printouts, and the counters the status bar and the trees
// show. The current patient itself is chosen elsewhere; this only reads.
#include <QDate>
#include <QList>
#include <QSqlQuery>
#include <QString>
#include <QVariant>

#include <optional>

// A current problem as the navigation bar lists it.
struct TProblemaAperto
{
    int IDProblemaCorrente = 0;
    QString CodiceCIM;
    QString Descrizione;
};

class TDatiPaziente
{
public:
    QSqlQuery qAnagrafica;       // the patient's row
    QSqlQuery qDiarioClinico;    // the patient's diary, newest first

    // Opens qAnagrafica on the patient's row and qDiarioClinico on the patient's diary.
    // False when the row could not be read (errore says why). A diary that could not be
    // read leaves qDiarioClinico closed and ErroreDiarioClinico saying why (empty once read).
    bool ApriPaziente(int IDPaziente, QString *errore = nullptr);
    QString ErroreDiarioClinico() const { return m_erroreDiario; }
    // Both datasets closed (before their connection goes).
    void Chiudi();
    // Whether the row is open, and a column of it (invalid when none).
    bool PazienteTrovato() const;
    QVariant CampoPaziente(const QString &campo) const;
    bool ISMaschio() const;

    // What the main window shows of a patient. Each reader answers nothing (or false with
    // errore filled) when it could not read.
    std::optional<QList<TProblemaAperto>> ProblemiCorrenti(int IDPaziente, QString *errore = nullptr);
    std::optional<int> NumeroEsenzioni(int IDPaziente, QString *errore = nullptr);
    std::optional<QString> RagioneSocialeAzienda(const QVariant &IDAzienda, QString *errore = nullptr);
    // The first deadline to flag (not kept, flagged, due by limite): its key, 0 when none.
    std::optional<int> ScadenzaDaSegnalare(int IDPaziente, const QDate &limite, QString *errore = nullptr);
    // The next deadline not kept from oggi on; false when there is none, or (errore not
    // empty) when the deadlines could not be read.
    bool ProssimaScadenza(int IDPaziente, const QDate &oggi, QString *descrizione, QDate *data, QString *errore = nullptr);

private:
    QString m_erroreDiario;
};

// The open patient's data.
TDatiPaziente &DatiPaziente();
