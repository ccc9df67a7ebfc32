#pragma once
// The appointment reminders due now, as the main window's timer looks for them.
#include <QDateTime>
#include <QSqlQuery>
#include <QString>

class TAvvisiAppuntamenti
{
public:
    QSqlQuery qAvvisiAppuntamenti;   // the reminders due now

    // Reminders armed and reached, or postponed and reached; false when unread.
    bool Apri(QString *errore = nullptr);
    void Chiudi() { qAvvisiAppuntamenti = QSqlQuery(); }
    // The reminder's due text: "Scaduto il dd/mm/yyyy alle hh:mm:ss" once the start has
    // passed, otherwise the start as date and time.
    static QString Scadenza(const QDateTime &inizio, const QDateTime &adesso);
};

TAvvisiAppuntamenti &AvvisiAppuntamenti();
