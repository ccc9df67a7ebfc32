#pragma once
// A web server on 127.0.0.1 for the tests of the downloads, and the supplier's
// packages they serve.
#include <QFile>
#include <QHash>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>

#include <quazip/quazip.h>
#include <quazip/quazipfile.h>

// Each path answers a status and a body, or stalls after the headers.
class ServerProvaHttp : public QObject
{
public:
    struct Risposta
    {
        int stato = 200;
        QByteArray corpo;
        bool bloccata = false;   // headers and a first block, then silence
    };
    QHash<QString, Risposta> percorsi;
    QStringList richieste;

    ServerProvaHttp()
    {
        m_server.listen(QHostAddress::LocalHost, 0);
        connect(&m_server, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket *s = m_server.nextPendingConnection()) {
                connect(s, &QTcpSocket::readyRead, s, [this, s] {
                    m_buffer[s] += s->readAll();
                    if (!m_buffer[s].contains("\r\n\r\n"))
                        return;
                    // One request per connection: a later socket may get this one's address.
                    const QByteArray prima = m_buffer.take(s).split('\r').first();
                    const QString percorso = QString::fromLatin1(prima.split(' ').value(1)).section('?', 0, 0);
                    richieste << percorso;
                    const Risposta r = percorsi.value(percorso, Risposta{404, "no", false});
                    s->write("HTTP/1.1 " + QByteArray::number(r.stato) + " X\r\nContent-Length: "
                             + QByteArray::number(r.bloccata ? r.corpo.size() + 100000 : r.corpo.size())
                             + "\r\nConnection: close\r\n\r\n" + r.corpo);
                    if (!r.bloccata)
                        s->disconnectFromHost();
                });
                connect(s, &QTcpSocket::disconnected, this, [this, s] { m_buffer.remove(s); });
                connect(s, &QTcpSocket::disconnected, s, &QObject::deleteLater);
            }
        });
    }
    ~ServerProvaHttp() override
    {
        // A socket still open (a download cut short) goes with the listener, after the
        // buffers: its handlers must not reach them.
        for (QTcpSocket *s : m_server.findChildren<QTcpSocket *>())
            QObject::disconnect(s, nullptr, this, nullptr);
    }
    QString url(const QString &percorso) const { return QStringLiteral("http://127.0.0.1:%1%2").arg(m_server.serverPort()).arg(percorso); }

private:
    QTcpServer m_server;
    QHash<QTcpSocket *, QByteArray> m_buffer;
};

namespace ProvaFarmadati {
inline QByteArray zip(const QList<QPair<QString, QByteArray>> &voci)
{
    QTemporaryDir d;
    const QString f = d.filePath("p.zip");
    {
        QuaZip z(f);
        z.open(QuaZip::mdCreate);
        for (const auto &[nome, contenuto] : voci) {
            QuaZipFile v(&z);
            v.open(QIODevice::WriteOnly, QuaZipNewInfo(nome));
            v.write(contenuto);
            v.close();
        }
        z.close();
    }
    QFile r(f);
    r.open(QIODevice::ReadOnly);
    return r.readAll();
}
inline QByteArray prodotto(const QByteArray &codice, const QByteArray &nome)
{
    QByteArray r(607, ' ');
    r.replace(0, 3, "BDI");
    r.replace(3, 9, codice);
    r.replace(62, nome.size(), nome);
    r.replace(121, 8, "00012500");
    r.replace(482, 2, "D1");
    return r;
}
}

