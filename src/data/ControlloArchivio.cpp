#include "data/ControlloArchivio.h"

#include "core/UCommon.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QUrl>

#include <sqlite3.h>

#include <algorithm>

namespace {

const QString prefissoCopia = QStringLiteral("CartellaClinica_bak_");

// The reason, as the sentence "Il file ... <reason>" ends, for what SQLite answered.
QString motivo(sqlite3 *db, int codice)
{
    switch (codice & 0xff) {
    case SQLITE_CORRUPT: return QStringLiteral("è danneggiato o incompleto");
    case SQLITE_NOTADB: return QStringLiteral("non è un database SQLite");
    case SQLITE_CANTOPEN: return QStringLiteral("non può essere aperto");
    case SQLITE_BUSY:
    case SQLITE_LOCKED: return QStringLiteral("è bloccato da un altro programma");
    default:
        return QStringLiteral("non può essere letto (%1)").arg(QString::fromUtf8(db ? sqlite3_errmsg(db) : "?"));
    }
}

// A file opened read-only. Without a write-ahead log beside it nobody has the file open,
// and it is read as immutable: a read-only connection would leave a log and its index
// behind. With one, the log's pages count and are read under the usual locks.
class Lettore
{
public:
    explicit Lettore(const QString &percorso)
    {
        int opzioni = SQLITE_OPEN_READONLY;
        QByteArray nome = QFile::encodeName(percorso);
        if (!QFileInfo::exists(percorso + QStringLiteral("-wal"))) {
            nome = QUrl::fromLocalFile(percorso).toEncoded() + "?immutable=1";
            opzioni |= SQLITE_OPEN_URI;
        }
        const int esito = sqlite3_open_v2(nome.constData(), &m_db, opzioni, nullptr);
        if (esito != SQLITE_OK)
            m_errore = motivo(m_db, esito);
    }
    ~Lettore() { sqlite3_close(m_db); }
    QString errore() const { return m_errore; }

    // The first column of every row; false (errore set) on failure.
    bool leggi(const char *sql, QStringList &righe)
    {
        sqlite3_stmt *s = nullptr;
        int esito = sqlite3_prepare_v2(m_db, sql, -1, &s, nullptr);
        if (esito == SQLITE_OK)
            while ((esito = sqlite3_step(s)) == SQLITE_ROW)
                righe << QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(s, 0)));
        sqlite3_finalize(s);
        if (esito == SQLITE_DONE)
            return true;
        m_errore = motivo(m_db, esito == SQLITE_OK ? sqlite3_errcode(m_db) : esito);
        return false;
    }

private:
    sqlite3 *m_db = nullptr;
    QString m_errore;
};

QString esamina(const QString &percorso, const QString &nomeSchema)
{
    QFile f(percorso);
    if (!f.open(QIODevice::ReadOnly))
        return QStringLiteral("non può essere letto (%1)").arg(f.errorString());
    if (f.size() == 0)
        return QStringLiteral("è vuoto (0 byte)");
    // SQLite would take an empty file, and answer for a foreign one only at its first read.
    if (f.read(16) != QByteArray("SQLite format 3", 16))
        return QStringLiteral("non è un database SQLite");
    f.close();

    Lettore lettore(percorso);
    QStringList tabelle;
    if (!lettore.errore().isEmpty() || !lettore.leggi("SELECT name FROM sqlite_master WHERE type = 'table'", tabelle))
        return lettore.errore();
    QStringList mancanti;
    for (const QString &t : ControlloArchivio::TabelleRichieste(nomeSchema))
        if (!tabelle.contains(t, Qt::CaseInsensitive))
            mancanti << QLatin1Char('"') + t + QLatin1Char('"');
    if (!mancanti.isEmpty()) {
        QString elenco = mancanti.mid(0, 5).join(QStringLiteral(", "));
        if (mancanti.size() > 5)
            elenco += QStringLiteral(" e altre %1").arg(mancanti.size() - 5);
        return QStringLiteral("non contiene le tabelle richieste (%1)").arg(elenco);
    }
    return {};
}
}

namespace ControlloArchivio {

QStringList TabelleRichieste(const QString &nomeFile)
{
    QFile schema(QStringLiteral(":/schema/%1.sql").arg(QFileInfo(nomeFile).completeBaseName()));
    if (!schema.open(QIODevice::ReadOnly))
        return {};
    static const QRegularExpression tabella(QStringLiteral("^CREATE TABLE \"([^\"]+)\""),
                                            QRegularExpression::MultilineOption);
    QStringList nomi;
    for (auto it = tabella.globalMatch(QString::fromUtf8(schema.readAll())); it.hasNext();)
        nomi << it.next().captured(1);
    return nomi;
}

QString DifettoFile(const QString &percorso)
{
    return esamina(percorso, QFileInfo(percorso).fileName());
}

QList<Copia> Copie(const QString &cartella)
{
    static const QRegularExpression perUtente(QStringLiteral("^CartellaClinica_bak_\\d+\\.db$"));
    QList<Copia> copie;
    const QDir dir(cartella);
    for (const QFileInfo &f : dir.entryInfoList({prefissoCopia + QStringLiteral("*.db")}, QDir::Files)) {
        if (perUtente.match(f.fileName()).hasMatch())
            copie.append({f.absoluteFilePath(), f.lastModified()});
    }
    std::sort(copie.begin(), copie.end(), [](const Copia &a, const Copia &b) {
        return a.data != b.data ? a.data > b.data : a.file > b.file;
    });
    return copie;
}

QString DataCopia(const QDateTime &data)
{
    return FormattaData(data.date()) + QStringLiteral(" alle ") + data.toString(QStringLiteral("HH:mm"));
}
}
