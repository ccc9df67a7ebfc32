#pragma once
#include <QApplication>
#include <QString>

// Unhandled exceptions and fatal signals write a report (title, request text,
// backtrace) to the documents folder and show it when a display is there.
namespace CrashHandler {
void Installa(const QString &titolo, const QString &richiesta);
QString Titolo();
QString Richiesta();
// Writes a report for the given cause now and answers its path (empty on failure).
QString ScriviRapporto(const QString &causa);

// Where reports go and the note a crash leaves for the next start.
QString CartellaRapporti();
QString FileRapportoPendente();
// Tells the user about a report and offers to open it.
void MostraRapporto(const QString &percorso, const QString &premessa);
// At start: shows the report a crash of the previous run left behind.
bool MostraRapportoPendente();
// An exception that reached the event loop: report, show, go on (or close after too many).
void EccezioneNonGestita(const QString &causa);
// The exception being handled, as text for a report.
QString DescrizioneEccezioneCorrente();
}

// The application object: an exception escaping an event handler is reported
// instead of tearing the program down.
class ApplicazioneVelmora : public QApplication
{
    Q_OBJECT
public:
    ApplicazioneVelmora(int &argc, char **argv);
    bool notify(QObject *destinatario, QEvent *evento) override;
};
