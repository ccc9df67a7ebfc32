/*
 * Gives each test a private home and scripted message-box answers. AmbienteTemporaneo saves HOME
 * and the three XDG variables, then points them into the temporary directory; its destructor puts
 * them back. RispostaMessaggi installs a responder for its own lifetime that records each message
 * and picks its result.
 */
#include "AmbienteTest.h"

#include <QDir>
#include <QStandardPaths>

namespace {
const char *const variabili[4] = {"HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME"};
}

AmbienteTemporaneo::AmbienteTemporaneo()
{
    const QString h = home();
    QDir().mkpath(h + QStringLiteral("/Documents"));
    for (int i = 0; i < 4; ++i)
        m_vecchi[i] = qgetenv(variabili[i]);
    qputenv("HOME", h.toLocal8Bit());
    qputenv("XDG_CONFIG_HOME", (h + QStringLiteral("/.config")).toLocal8Bit());
    qputenv("XDG_DATA_HOME", (h + QStringLiteral("/.local/share")).toLocal8Bit());
    qputenv("XDG_CACHE_HOME", (h + QStringLiteral("/.cache")).toLocal8Bit());
}

AmbienteTemporaneo::~AmbienteTemporaneo()
{
    for (int i = 0; i < 4; ++i) {
        // A null value means the variable was absent, so it is removed rather than set to an empty
        // string.
        if (m_vecchi[i].isNull())
            qunsetenv(variabili[i]);
        else
            qputenv(variabili[i], m_vecchi[i]);
    }
}

RispostaMessaggi::RispostaMessaggi()
{
    // The lambda captures this, so the destructor must remove the responder.
    Messaggi::ImpostaRisponditore([this](const MessaggioMostrato &m) {
        m_mostrati.append(m);
        // Rules are tried in the order added. With rules "Salvare" then "Salvare il file", a
        // message "Salvare il file?" gets the first rule's result.
        for (const auto &r : m_regole)
            if (m.testo.contains(r.first))
                return r.second;
        return Messaggi::RisultatoPredefinito(m.pulsanti);
    });
}

RispostaMessaggi::~RispostaMessaggi() { Messaggi::RimuoviRisponditore(); }

void RispostaMessaggi::rispondi(const QString &parteDelTesto, int risultato)
{
    m_regole.append({parteDelTesto, risultato});
}

QStringList RispostaMessaggi::testi() const
{
    QStringList l;
    for (const auto &m : m_mostrati)
        l << m.testo;
    return l;
}

bool RispostaMessaggi::mostrato(const QString &parteDelTesto) const
{
    for (const auto &m : m_mostrati)
        if (m.testo.contains(parteDelTesto))
            return true;
    return false;
}
