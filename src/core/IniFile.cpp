/*
 * Keeps the whole ini file in memory as ordered sections of ordered entries, each indexed by its
 * case-folded name. Reads and writes work on that copy, and only save puts it back on disk. Each
 * line is decoded as UTF-8 or, failing that, as Windows-1252, and a non-UTF-8 line keeps its
 * original bytes so that save can repeat it until its value changes. Erasing a section or a key
 * rebuilds the affected index, because positions shift.
 */
#include "core/IniFile.h"

#include <QFile>
#include <QRegularExpression>
#include <QSaveFile>
#include <QStringDecoder>

namespace {
// Windows-1252 differs from Latin-1 only in 0x80..0x9F.
const char16_t cp1252Alto[32] = {
    0x20AC, 0xFFFD, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0xFFFD, 0x017D, 0xFFFD,
    0xFFFD, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0xFFFD, 0x017E, 0x0178};

// Sections and keys are compared without case.
QString perIndice(const QString &nome) { return nome.toCaseFolded(); }

// Every run of line breaks becomes one blank: what is written stays on its line.
QString suUnaRiga(const QString &testo)
{
    // Text without line breaks is returned unchanged, without running the expression.
    if (!testo.contains(QLatin1Char('\n')) && !testo.contains(QLatin1Char('\r')))
        return testo;
    static const QRegularExpression aCapo(QStringLiteral("[\r\n]+"));
    // For example, "a\r\n\r\nb" becomes "a b".
    return QString(testo).replace(aCapo, QStringLiteral(" "));
}
}

// The result of reload is not kept: a file that cannot be read leaves an empty set of sections.
IniFile::IniFile(const QString &percorso) : m_percorso(percorso) { reload(); }

QString IniFile::decodifica(const QByteArray &riga)
{
    bool cp1252 = false;
    return decodifica(riga, &cp1252);
}

QString IniFile::decodifica(const QByteArray &riga, bool *cp1252)
{
    // A stateless decoder judges each line alone, so a bad line does not carry state into the next
    // one.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString risultato = utf8.decode(riga);
    *cp1252 = utf8.hasError();
    if (!*cp1252)
        return risultato;
    risultato.clear();
    // Each byte becomes exactly one QChar.
    risultato.reserve(riga.size());
    // Bytes below 0x80 and from 0xA0 up keep their Latin-1 code point. Bytes 0x80 to 0x9F are
    // looked up at index c - 0x80, so 0x85 reads entry 5 of the table.
    for (unsigned char c : riga)
        risultato.append(c >= 0x80 && c < 0xA0 ? QChar(cp1252Alto[c - 0x80]) : QChar(c));
    return risultato;
}

bool IniFile::reload()
{
    // The old contents are cleared first. A missing file leaves an empty set and answers true; an
    // unreadable one leaves an empty set and answers false.
    m_sezioni.clear();
    m_posizioni.clear();
    QFile f(m_percorso);
    if (!f.exists())
        return true;
    if (!f.open(QIODevice::ReadOnly))
        return false;
    QByteArray dati = f.readAll();
    // The UTF-8 byte order mark is removed so that a first line such as "[Sezione]" still starts
    // with the bracket.
    if (dati.startsWith("\xEF\xBB\xBF"))
        dati.remove(0, 3);
    // Each line is decoded on its own: an older program may have added a CP1252
    // line to a UTF-8 file, and that must not change how the other lines read.
    Sezione *corrente = nullptr;
    // Splitting on '\n' and then dropping trailing '\r's reads both CRLF and LF files.
    for (QByteArray grezza : dati.split('\n')) {
        while (grezza.endsWith('\r'))
            grezza.chop(1);
        bool cp1252 = false;
        const QString riga = decodifica(grezza, &cp1252).trimmed();
        // Lines are trimmed first, so an indented ';' comment is skipped as well.
        if (riga.isEmpty() || riga.startsWith(QLatin1Char(';')))
            continue;
        if (riga.startsWith(QLatin1Char('[')) && riga.endsWith(QLatin1Char(']'))) {
            // A repeated header returns the existing section, so its keys are merged into the
            // first one. Adding a section can move the list, which is why corrente is always
            // replaced by the freshly returned reference.
            corrente = &sezionePerScrittura(riga.mid(1, riga.size() - 2).trimmed());
            if (cp1252)
                corrente->grezza = grezza;
            continue;
        }
        // Keys that come before any header are dropped.
        if (!corrente)
            continue;
        const qsizetype uguale = riga.indexOf(QLatin1Char('='));
        // A line without '=' or with an empty key is skipped.
        if (uguale <= 0)
            continue;
        QString valore = riga.mid(uguale + 1).trimmed();
        // As Windows does, a value enclosed in matching quotes loses them.
        if (valore.size() >= 2 && (valore.front() == QLatin1Char('"') || valore.front() == QLatin1Char('\''))
            && valore.back() == valore.front())
            valore = valore.mid(1, valore.size() - 2);
        // For a repeated key the last line wins. The raw bytes are kept only when this line was
        // not UTF-8; otherwise they are emptied.
        imposta(*corrente, riga.left(uguale).trimmed(), valore).grezza = cp1252 ? grezza : QByteArray();
    }
    return true;
}

bool IniFile::save() const
{
    QByteArray testo;
    for (const Sezione &s : m_sezioni) {
        // Sections and keys are written in the order they were read or added, each section
        // followed by a blank line, with CRLF line ends. Comment lines skipped by reload are not
        // written.
        testo += s.grezza.isEmpty() ? (QLatin1Char('[') + s.nome + QLatin1Char(']')).toUtf8() : s.grezza;
        testo += "\r\n";
        for (const Voce &v : s.voci) {
            testo += v.grezza.isEmpty() ? (v.chiave + QLatin1Char('=') + v.valore).toUtf8() : v.grezza;
            testo += "\r\n";
        }
        testo += "\r\n";
    }
    // QSaveFile writes to a temporary file and renames it in commit, so a failure leaves the old
    // file in place.
    QSaveFile f(m_percorso);
    if (!f.open(QIODevice::WriteOnly))
        return false;
    f.write(testo);
    return f.commit();
}

const IniFile::Sezione *IniFile::trovaSezione(const QString &nome) const
{
    const qsizetype i = m_posizioni.value(perIndice(nome), -1);
    return i < 0 ? nullptr : &m_sezioni[i];
}

// The reference stays valid until the next section is added.
IniFile::Sezione &IniFile::sezionePerScrittura(const QString &nome)
{
    const QString indice = perIndice(nome);
    const qsizetype i = m_posizioni.value(indice, -1);
    if (i >= 0)
        return m_sezioni[i];
    // The position is recorded before the append, so it is the new section's index.
    m_posizioni.insert(indice, m_sezioni.size());
    // The raw bytes are empty, so save writes the header of a new section as UTF-8.
    m_sezioni.append({nome, {}, {}, {}});
    return m_sezioni.last();
}

IniFile::Voce &IniFile::imposta(Sezione &sezione, const QString &chiave, const QString &valore)
{
    const QString indice = perIndice(chiave);
    const qsizetype i = sezione.posizioni.value(indice, -1);
    if (i >= 0) {
        Voce &v = sezione.voci[i];
        // Writing back the same value keeps the raw bytes, so a line that was not UTF-8 is not
        // rewritten.
        if (v.valore != valore) {
            v.valore = valore;
            v.grezza.clear();   // a new value is written as UTF-8
        }
        return v;
    }
    sezione.posizioni.insert(indice, sezione.voci.size());
    sezione.voci.append({chiave, valore, {}});
    return sezione.voci.last();
}

const IniFile::Voce *IniFile::trovaVoce(const QString &sezione, const QString &chiave) const
{
    const Sezione *s = trovaSezione(sezione);
    if (!s)
        return nullptr;
    const qsizetype i = s->posizioni.value(perIndice(chiave), -1);
    return i < 0 ? nullptr : &s->voci[i];
}

QString IniFile::readString(const QString &sezione, const QString &chiave, const QString &predefinito) const
{
    const Voce *v = trovaVoce(sezione, chiave);
    return v ? v->valore : predefinito;
}

int IniFile::readInteger(const QString &sezione, const QString &chiave, int predefinito) const
{
    const Voce *v = trovaVoce(sezione, chiave);
    if (!v)
        return predefinito;
    QString t = v->valore.trimmed();
    bool ok = false;
    int n;
    // "0x1F" and "$1F" both give 31. Text that is not wholly a number, such as "12abc", gives the
    // default.
    if (t.startsWith(QLatin1String("0x"), Qt::CaseInsensitive))
        n = t.mid(2).toInt(&ok, 16);
    else if (t.startsWith(QLatin1Char('$')))
        n = t.mid(1).toInt(&ok, 16);
    else
        n = t.toInt(&ok, 10);
    return ok ? n : predefinito;
}

bool IniFile::readBool(const QString &sezione, const QString &chiave, bool predefinito) const
{
    // Any non-zero integer reads as true, while text that is not a number, such as "yes", gives
    // the default.
    return readInteger(sezione, chiave, predefinito ? 1 : 0) != 0;
}

double IniFile::readFloat(const QString &sezione, const QString &chiave, double predefinito) const
{
    const Voce *v = trovaVoce(sezione, chiave);
    if (!v)
        return predefinito;
    QString t = v->valore.trimmed();
    // "3,5" reads as 3.5. "1.234,5" becomes "1.234.5", which does not parse and gives the default.
    t.replace(QLatin1Char(','), QLatin1Char('.'));
    bool ok = false;
    const double n = t.toDouble(&ok);
    return ok ? n : predefinito;
}

void IniFile::writeString(const QString &sezione, const QString &chiave, const QString &valore)
{
    // Section and key names are flattened as well as the value, so none of them can start a line
    // of its own.
    imposta(sezionePerScrittura(suUnaRiga(sezione)), suUnaRiga(chiave), suUnaRiga(valore));
}

void IniFile::writeInteger(const QString &sezione, const QString &chiave, int valore)
{
    writeString(sezione, chiave, QString::number(valore));
}

void IniFile::writeBool(const QString &sezione, const QString &chiave, bool valore)
{
    writeString(sezione, chiave, valore ? QStringLiteral("1") : QStringLiteral("0"));
}

void IniFile::writeFloat(const QString &sezione, const QString &chiave, double valore)
{
    // Fifteen significant digits keep most doubles when they are read back.
    writeString(sezione, chiave, QString::number(valore, 'g', 15));
}

bool IniFile::sectionExists(const QString &sezione) const { return trovaSezione(sezione) != nullptr; }

bool IniFile::valueExists(const QString &sezione, const QString &chiave) const
{
    return trovaVoce(sezione, chiave) != nullptr;
}

QStringList IniFile::sections() const
{
    QStringList l;
    for (const Sezione &s : m_sezioni)
        l << s.nome;
    return l;
}

QStringList IniFile::keys(const QString &sezione) const
{
    QStringList l;
    if (const Sezione *s = trovaSezione(sezione))
        for (const Voce &v : s->voci)
            l << v.chiave;
    return l;
}

void IniFile::eraseSection(const QString &sezione)
{
    const qsizetype i = m_posizioni.value(perIndice(sezione), -1);
    if (i < 0)
        return;
    // Removing a section shifts every later position, so the whole index is rebuilt.
    m_sezioni.removeAt(i);
    m_posizioni.clear();
    for (qsizetype j = 0; j < m_sezioni.size(); ++j)
        m_posizioni.insert(perIndice(m_sezioni[j].nome), j);
}

void IniFile::deleteKey(const QString &sezione, const QString &chiave)
{
    const qsizetype i = m_posizioni.value(perIndice(sezione), -1);
    if (i < 0)
        return;
    Sezione &s = m_sezioni[i];
    const qsizetype k = s.posizioni.value(perIndice(chiave), -1);
    if (k < 0)
        return;
    // Removing a key shifts the later ones in the same way, so that section's index is rebuilt.
    s.voci.removeAt(k);
    s.posizioni.clear();
    for (qsizetype j = 0; j < s.voci.size(); ++j)
        s.posizioni.insert(perIndice(s.voci[j].chiave), j);
}
