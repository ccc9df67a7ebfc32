#pragma once
#include <QString>
#include <QStringList>
#include <QHash>
#include <QList>

// Windows-style ini file: sections and keys without case, values as written
// (no escaping), order kept, booleans 1/0. Reads UTF-8 and also CP1252 lines
// written by older installations; writes UTF-8, but a line that was not UTF-8 is
// written back byte for byte while its value stays as read, so saving never
// transcodes what it did not change. Numbers are read with "," or ".".
// A value is one line: line breaks written into it become a blank, so a value can
// never add a key or a section of its own.
class IniFile
{
public:
    explicit IniFile(const QString &percorso);

    QString fileName() const { return m_percorso; }
    bool reload();                 // false when the file exists but cannot be read
    bool save() const;             // atomic replace; false on failure

    QString readString(const QString &sezione, const QString &chiave, const QString &predefinito = {}) const;
    int readInteger(const QString &sezione, const QString &chiave, int predefinito = 0) const;
    bool readBool(const QString &sezione, const QString &chiave, bool predefinito = false) const;
    double readFloat(const QString &sezione, const QString &chiave, double predefinito = 0) const;

    void writeString(const QString &sezione, const QString &chiave, const QString &valore);
    void writeInteger(const QString &sezione, const QString &chiave, int valore);
    void writeBool(const QString &sezione, const QString &chiave, bool valore);
    void writeFloat(const QString &sezione, const QString &chiave, double valore);

    bool sectionExists(const QString &sezione) const;
    bool valueExists(const QString &sezione, const QString &chiave) const;
    QStringList sections() const;
    QStringList keys(const QString &sezione) const;
    void eraseSection(const QString &sezione);
    void deleteKey(const QString &sezione, const QString &chiave);

    // Decodes one line: as UTF-8 when valid, otherwise as Windows-1252.
    static QString decodifica(const QByteArray &riga);

private:
    // grezza: the line as read, when it was not UTF-8 and the value has not changed since.
    struct Voce { QString chiave; QString valore; QByteArray grezza; };
    // Keys and sections are also indexed by their case-folded name, so that reading
    // and writing many keys stays linear.
    struct Sezione { QString nome; QList<Voce> voci; QHash<QString, qsizetype> posizioni; QByteArray grezza; };

    const Sezione *trovaSezione(const QString &nome) const;
    Sezione &sezionePerScrittura(const QString &nome);
    static Voce &imposta(Sezione &sezione, const QString &chiave, const QString &valore);
    static QString decodifica(const QByteArray &riga, bool *cp1252);
    const Voce *trovaVoce(const QString &sezione, const QString &chiave) const;

    QString m_percorso;
    QList<Sezione> m_sezioni;
    QHash<QString, qsizetype> m_posizioni;
};
