#include "modules/therapy/Allergeni.h"

#include "data/CatalogoFarmaci.h"
#include "data/Connessione.h"
#include "data/UDatiStile.h"

#include <QSqlQuery>

namespace {
QString primo(const QSqlDatabase &db, const QString &sql, const QVariant &valore)
{
    QSqlQuery q(db);
    return Connessione::Esegui(q, sql, {valore}) && q.next() ? q.value(0).toString().trimmed() : QString();
}
}

QString NomeAllergene(int categoria, const QVariant &allergene, const QString &classeATC)
{
    switch (categoria) {
    case 1:
        return FormattaNomeFarmaco(
            primo(DBCartella(), QStringLiteral("SELECT \"Descrizione\" FROM \"Farmaci\" WHERE \"CodiceProdotto\" = ?"), allergene));
    case 2:
        return primo(DBCartella(), QStringLiteral("SELECT \"Descrizione\" FROM \"Principi Attivi\" WHERE \"Codice\" = ?"), allergene);
    case 3:
        return classeATC.trimmed().isEmpty()
                   ? QString()
                   : classeATC.trimmed() + QStringLiteral(" - ")
                         + primo(DBCartella(), QStringLiteral("SELECT \"Descrizione\" FROM \"ATC GMP\" WHERE \"Codice\" = ?"),
                                 classeATC.trimmed());
    default: {
        QSqlQuery q(DBLookups());
        return Connessione::Esegui(q, QStringLiteral("SELECT \"Descrizione\" FROM \"ListaAllergeni\" WHERE \"ID\" = ?"),
                                   {allergene})
                       && q.next()
                   ? q.value(0).toString()
                   : QString();
    }
    }
}
