#pragma once
#include <QDialog>

class QPlainTextEdit;
class QProgressBar;
class QPushButton;

// "Acquisizione": the importer's own window, a maintenance tool.
// "Acquisisce Archivio Completo" imports the leaflet files "filmofg.txt",
// "filmopr.txt" and "filmosz.txt" of the folder "Daticompleti95" as a complete import
// (into a copy of the drug database that replaces it only when whole) and reports
// the failed lines.
class TfrmAcquisisceFarmadati : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmAcquisisceFarmadati(const QString &cartellaDati = QString(), QWidget *parent = nullptr);
    void AcquisisceArchivioCompleto();

private:
    QString m_cartella;
    QPlainTextEdit *m_memo;
    QProgressBar *m_barra;
    QPushButton *m_acquisisci;
};
