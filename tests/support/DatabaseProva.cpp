/*
 * Provides a fresh database on SQLite or on the test server, chosen from ServerProva once at
 * construction. On the server it asks for a new database and runs the archive preamble on a
 * short-lived connection. Apri then opens further connections to the same place, and
 * AggiungiCollegato adds a second namespace to one of them.
 */
#include "DatabaseProva.h"

#include "ServerProva.h"

#include <QFileInfo>
#include <QSqlError>
#include <QSqlQuery>

DatabaseProva::DatabaseProva(const QString &file) : m_file(file), m_suServer(ServerProva::SuServer())
{
    // An empty name puts prova.db in the temporary folder, which is removed with the object.
    if (m_file.isEmpty())
        m_file = m_cartella.filePath(QStringLiteral("prova.db"));
    if (!m_suServer) {
        // On SQLite, readiness rests only on the temporary folder being usable.
        m_pronto = m_cartella.isValid();
        m_motivo = m_cartella.errorString();
        return;
    }
    ServerProva &s = ServerProva::Istanza();
    if (!s.attivo()) {
        m_motivo = s.motivo();
        return;
    }
    m_server.host = s.host();
    m_server.porta = s.porta();
    m_server.utente = s.utente();
    m_server.database = s.NuovoDatabase();
    if (m_server.database.isEmpty()) {
        m_motivo = s.motivo();
        return;
    }
    const QString nome = QStringLiteral("velmora_preambolo_prova");
    {
        QSqlDatabase db = Apri(nome, &m_motivo);
        m_pronto = db.isOpen() && Connessione::EseguiScript(db, Connessione::PreambolloArchivio(db), &m_motivo);
    }
    Connessione::Chiudi(nome);
}

QSqlDatabase DatabaseProva::Apri(const QString &nomeConnessione, QString *errore) const
{
    if (m_suServer)
        return Connessione::ApriServer(nomeConnessione, m_server, QString::fromLatin1(Connessione::SchemaClinico), errore);
    return Connessione::Apri(nomeConnessione, m_file, errore);
}

QSqlDatabase DatabaseProva::ApriConScript(const QString &nomeConnessione, const QString &script, QString *errore) const
{
    QSqlDatabase db = Apri(nomeConnessione, errore);
    if (db.isOpen() && Connessione::EseguiScript(db, script, errore))
        return db;
    return QSqlDatabase();
}

bool DatabaseProva::AggiungiCollegato(QSqlDatabase &db, const QString &nome, QString *errore)
{
    QSqlQuery q(db);
    bool riuscito = false;
    if (m_suServer) {
        // Server: a schema called nome. SQLite: the file nome.db beside m_file, attached as nome;
        // e.g. /tmp/x/prova.db with nome extra attaches /tmp/x/extra.db.
        riuscito = q.exec(QStringLiteral("CREATE SCHEMA IF NOT EXISTS \"%1\"").arg(nome));
    } else {
        riuscito = q.prepare(QStringLiteral("ATTACH DATABASE ? AS \"%1\"").arg(nome));
        q.addBindValue(QFileInfo(m_file).absolutePath() + QLatin1Char('/') + nome + QStringLiteral(".db"));
        riuscito = riuscito && q.exec();
    }
    // errore is optional; the driver's text is copied only when a pointer is given.
    if (!riuscito && errore)
        *errore = q.lastError().text();
    return riuscito;
}
