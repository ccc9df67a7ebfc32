#pragma once
#include <QHash>
#include <QString>
#include <QStringList>

// Reads a UTF-8 CSV file with one header row: fields separated by ",", quoted
// only where needed, "" for a quote inside a quoted field, CRLF or LF line ends.
// Quoted fields may span lines. Small files only: the whole text is read at once.
class LettoreCSV
{
public:
    bool Apri(const QString &file, QString *errore = nullptr);
    // Checks that the header holds every named column.
    bool Richiedi(const QStringList &colonne, QString *errore = nullptr) const;

    bool Prossima();                        // advances to the next record; false at the end
    QString Valore(const QString &colonna) const;  // empty for a missing column
    const QStringList &Riga() const { return m_riga; }
    const QStringList &Intestazione() const { return m_intestazione; }
    bool Errore() const { return m_errore; }   // an unterminated quoted field was met

private:
    bool leggiRecord(QStringList &campi);

    QString m_file;
    QString m_testo;
    qsizetype m_pos = 0;
    bool m_errore = false;
    QStringList m_intestazione;
    QStringList m_riga;
    QHash<QString, int> m_indici;
};
