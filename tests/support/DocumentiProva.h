#pragma once
#include "modules/documents/WordProcessor.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>

// Stands in for the word processor while it lives: records the files it was asked
// to open; the process it "starts" has ended at once.
class EditorProva
{
public:
    EditorProva()
    {
        WordProcessor::ImpostaAvvio([this](const QString &file, qint64 *pid, QString *) {
            aperti << file;
            if (pid)
                *pid = 0;
            return true;
        });
    }
    ~EditorProva() { WordProcessor::ImpostaAvvio(nullptr); }
    EditorProva(const EditorProva &) = delete;
    EditorProva &operator=(const EditorProva &) = delete;
    QStringList aperti;
};

// Writes a template (its folders made as needed).
inline bool ScriviModello(const QString &file, const QString &html)
{
    QDir().mkpath(QFileInfo(file).absolutePath());
    QFile f(file);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(html.toUtf8()) >= 0;
}
