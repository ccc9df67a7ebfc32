#pragma once
#include "print/RicettaSSN.h"

#include <QList>
#include <QMap>
#include <QSet>
#include <QString>

// The fields of SSN forms as they were filled, page by page: field name -> text. A
// prescription line's bar code is logged as the line's name + " [barre]".
class UscitaRegistrata : public TUscitaSSN
{
public:
    QList<QMap<QString, QString>> pagine{{}};
    QSet<QString> nonStampati;     // fields whose print flag is off
    int caratteriPerRiga = 40;     // what fits a prescription line

    void Campo(const QString &nome, const QString &testo) override
    {
        if (!nonStampati.contains(nome) && !testo.isEmpty())
            pagine.last()[nome] = testo;
    }
    bool Stampato(const QString &nome) const override { return !nonStampati.contains(nome); }
    void CodiceABarreCampo(const QString &nome, const QString &codice) override
    {
        if (!nonStampati.contains(nome))
            pagine.last()[nome] = codice;
    }
    void RigaPrescrizione(const QString &nome, const QString &testo, const QString &codice) override
    {
        Campo(nome, testo);
        if (!codice.isEmpty())
            pagine.last()[nome + QStringLiteral(" [barre]")] = codice;
    }
    bool StaNelCampo(const QString &, const QString &testo) const override { return testo.size() <= caratteriPerRiga; }
    void RigaLibera(const QString &nome, const QString &testo) override { Campo(nome, testo); }
    void NuovaPagina() override { pagine.append(QMap<QString, QString>()); }
};
