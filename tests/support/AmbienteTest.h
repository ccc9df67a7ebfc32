#pragma once
#include "ui/MessaggioDialogo.h"

#include <QList>
#include <QPair>
#include <QString>
#include <QTemporaryDir>

// A private home for one test: the standard folders (settings, data, documents)
// point into a temporary directory that disappears with the object.
class AmbienteTemporaneo
{
public:
    AmbienteTemporaneo();
    ~AmbienteTemporaneo();
    QString percorso() const { return m_dir.path(); }
    QString home() const { return m_dir.path() + QStringLiteral("/home"); }

private:
    QTemporaryDir m_dir;
    QByteArray m_vecchi[4];
};

// Answers message boxes instead of the user and records every one shown.
// An answer is chosen by the first rule whose text is contained in the message;
// without a rule the box's default button is pressed.
class RispostaMessaggi
{
public:
    RispostaMessaggi();
    ~RispostaMessaggi();
    void rispondi(const QString &parteDelTesto, int risultato);
    const QList<MessaggioMostrato> &mostrati() const { return m_mostrati; }
    QStringList testi() const;
    bool mostrato(const QString &parteDelTesto) const;
    void azzera() { m_mostrati.clear(); }

private:
    QList<QPair<QString, int>> m_regole;
    QList<MessaggioMostrato> m_mostrati;
};
