/*
 * Parses a CSV text held whole in memory, using m_pos as the cursor. Apri loads the file, skips a
 * byte-order mark and reads the header into a name-to-index map. Each Prossima then reads one
 * record into m_riga, which Valore looks up by column name. leggiRecord is the single tokenizer
 * for both; it sets m_errore when a quoted field never closes.
 */
#include "data/LettoreCSV.h"

#include <QFile>
#include <QFileInfo>

bool LettoreCSV::Apri(const QString &file, QString *errore)
{
    // Only the bare file name goes into later messages. Every member is reset, so one reader can
    // open several files in turn.
    m_file = QFileInfo(file).fileName();
    m_pos = 0;
    m_errore = false;
    m_intestazione.clear();
    m_riga.clear();
    m_indici.clear();
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly)) {
        if (errore)
            *errore = QStringLiteral("Impossibile leggere il file \"%1\": %2").arg(file, f.errorString());
        return false;
    }
    m_testo = QString::fromUtf8(f.readAll());
    // The BOM is a single UTF-16 unit after decoding, so skipping one position drops it.
    if (m_testo.startsWith(QChar(0xFEFF)))
        m_pos = 1;
    if (!leggiRecord(m_intestazione) || m_errore) {
        if (errore)
            *errore = QStringLiteral("Il file \"%1\" non ha una riga di intestazione valida").arg(file);
        return false;
    }
    for (int i = 0; i < m_intestazione.size(); ++i)
        m_indici.insert(m_intestazione.at(i).trimmed(), i);
    return true;
}

bool LettoreCSV::Richiedi(const QStringList &colonne, QString *errore) const
{
    for (const QString &c : colonne) {
        if (!m_indici.contains(c)) {
            if (errore)
                *errore = QStringLiteral("Nel file \"%1\" manca la colonna \"%2\"").arg(m_file, c);
            return false;
        }
    }
    return true;
}

bool LettoreCSV::Prossima()
{
    // Blank lines between records carry nothing.
    while (leggiRecord(m_riga)) {
        // A blank line parses to one empty field and is skipped. A line holding only a comma has
        // two fields and counts as a record.
        if (m_riga.size() > 1 || !m_riga.first().isEmpty())
            return true;
    }
    m_riga.clear();
    return false;
}

QString LettoreCSV::Valore(const QString &colonna) const
{
    const int i = m_indici.value(colonna, -1);
    // A record shorter than the header gives empty values for the missing tail.
    return i >= 0 && i < m_riga.size() ? m_riga.at(i) : QString();
}

bool LettoreCSV::leggiRecord(QStringList &campi)
{
    campi.clear();
    const qsizetype n = m_testo.size();
    if (m_pos >= n)
        return false;
    QString campo;
    bool traVirgolette = false;
    while (m_pos < n) {
        const QChar c = m_testo.at(m_pos++);
        if (traVirgolette) {
            if (c != QLatin1Char('"'))
                campo.append(c);
            else if (m_pos < n && m_testo.at(m_pos) == QLatin1Char('"')) {
                campo.append(c);
                ++m_pos;
            } else
                traVirgolette = false;
        } else if (c == QLatin1Char('"') && campo.isEmpty()) {
            traVirgolette = true;
        } else if (c == QLatin1Char(',')) {
            campi.append(campo);
            campo.clear();
        } else if (c == QLatin1Char('\n') || c == QLatin1Char('\r')) {
            // CR, LF and CRLF each end a record; the LF of a CRLF is consumed so it does not
            // produce a blank line.
            if (c == QLatin1Char('\r') && m_pos < n && m_testo.at(m_pos) == QLatin1Char('\n'))
                ++m_pos;
            break;
        } else {
            campo.append(c);
        }
    }
    if (traVirgolette)
        m_errore = true;
    // The last field is appended even when the text ends without a line break.
    campi.append(campo);
    return true;
}
