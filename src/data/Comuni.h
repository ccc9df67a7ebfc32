#pragma once
// The municipalities of the reference tables: every one in memory for the name lookups
// (loaded when the archive opens), and the province and region lookups by key.
#include <QList>
#include <QString>

#include <optional>

// One municipality of the reference table.
struct TComune
{
    int IDComune = 0;
    QString Descrizione;
    int IDProvincia = 0;
    QString CodiceCF;
    QString DescrizionePiegata;   // case and accents folded, for comparisons
};

class TComuni
{
public:
    // Every municipality of the open archive's reference data; false (errore says why)
    // when they could not be read, and then the list is empty.
    bool Carica(QString *errore = nullptr);
    void Svuota() { TabComuni.clear(); }

    QList<TComune> TabComuni;

    // Lookups. Names compare without case and accents. A lookup that could not read
    // answers nothing, or false with errore filled (empty for "not there").
    bool InfoComune(int IDComune, QString &nome, QString &regione, QString &sigla, QString *errore = nullptr);
    std::optional<QString> InfoRegione(int IDRegione, QString *errore = nullptr);
    std::optional<int> Provincia2Regione(int IDProvincia, QString *errore = nullptr);
    std::optional<QString> IDProvincia2Sigla(int IDProvincia, QString *errore = nullptr);
    std::optional<QString> NomeComune2SiglaProvincia(const QString &nome, QString *errore = nullptr);
    const TComune *TrovaComune(const QString &nome) const;
    // A municipality just saved in the reference table joins the lookups and the
    // suggestions; answers its name (empty when the row is not there or, with errore
    // filled, could not be read).
    QString AggiungiComune(int IDComune, QString *errore = nullptr);
};

// The municipalities of the open archive.
TComuni &Comuni();
