/*
 * Builds the Italian tax code from the personal data. The input is checked first (sex M/F, a
 * dd/MM/yyyy date, a letter plus three digits for the place code); otherwise the result is empty.
 * Three letters come from the surname and three from the name, then year, month letter, day (plus
 * 40 for women) and place. A check letter computed from the 15 characters closes the code.
 */
#include "modules/patients/CodiceFiscale.h"

#include "data/Connessione.h"

#include <QDate>
#include <QRegularExpression>

namespace {
const QString consonanti = QStringLiteral("BCDFGHLMNPQRSTVWKXYJZ");
const QString vocali = QStringLiteral("AEIOU");
const QString mesi = QStringLiteral("ABCDEHLMPRST");
const QString alfabeto = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZ");
const QString valoriDispari = QStringLiteral("0100050709131517192102041820110306081214161022252423");

// Upper case with accents folded to the plain letter ("Zoè" -> "ZOE").
QString normalizza(const QString &testo) { return Connessione::Piega(testo.trimmed()).toUpper(); }

// Keeps only the characters of insieme, in order; spaces and apostrophes drop out ("D'ANGELO"
// gives "DANGELO" before splitting).
QString filtra(const QString &testo, const QString &insieme)
{
    QString r;
    for (const QChar c : testo)
        if (insieme.contains(c))
            r += c;
    return r;
}

// Cuts to three letters or pads with 'X': "FO" becomes "FOX".
QString completa(QString parte)
{
    parte = parte.left(3);
    while (parte.size() < 3)
        parte += QLatin1Char('X');
    return parte;
}

// Digits count their value and letters their alphabet position, A = 0.
int valorePari(QChar c) { return c.isDigit() ? c.digitValue() : int(alfabeto.indexOf(c)); }

// Reads two digits at offset 2k of valoriDispari, where k is the digit's value or the letter's
// position.
int valoreDispari(QChar c)
{
    const int k = c.isDigit() ? c.digitValue() : int(alfabeto.indexOf(c));
    return valoriDispari.mid(k * 2, 2).toInt();
}
}

QString CalcolaCodiceFiscale(const QString &cognome, const QString &nome, const QString &dataNascita,
                             const QString &sesso, const QString &codiceComune)
{
    const QString s = sesso.trimmed().toUpper();
    const QDate data = QDate::fromString(dataNascita.trimmed(), QStringLiteral("dd/MM/yyyy"));
    const QString comune = codiceComune.trimmed().toUpper();
    static const QRegularExpression formaComune(QStringLiteral("^[A-Z][0-9]{3}$"));
    if ((s != QLatin1String("M") && s != QLatin1String("F")) || !data.isValid()
        || !formaComune.match(comune).hasMatch())
        return {};

    const QString c = normalizza(cognome);
    const QString n = normalizza(nome);
    // Consonants first, then vowels: "ROSSI" gives "RSS" + "OI", cut to "RSS".
    const QString parteCognome = completa(filtra(c, consonanti) + filtra(c, vocali));

    const QString consNome = filtra(n, consonanti);
    // With four or more consonants the 1st, 3rd and 4th are taken: "GIANFRANCO" (GNFRNC) gives
    // "GFR". Otherwise "MARIA" gives "MR" + "AIA", cut to "MRA".
    QString parteNome = consNome.size() >= 4 ? QString(consNome[0]) + consNome[2] + consNome[3] : consNome;
    parteNome = completa(parteNome + filtra(n, vocali));

    // A woman born on the 5th gets 45; the month uses mesi, so March is mesi[2] = 'C'.
    const int giorno = data.day() + (s == QLatin1String("F") ? 40 : 0);
    QString codice = parteCognome + parteNome + QStringLiteral("%1").arg(data.year() % 100, 2, 10, QLatin1Char('0'))
                     + mesi[data.month() - 1] + QStringLiteral("%1").arg(giorno, 2, 10, QLatin1Char('0')) + comune;

    int somma = 0;
    // Even indexes (1st, 3rd… character) use the odd table, odd indexes the even one; a sum of 27
    // gives 27 % 26 = 1, the letter 'B'.
    for (int i = 0; i < 15; ++i)
        somma += (i % 2 == 0) ? valoreDispari(codice[i]) : valorePari(codice[i]);
    return codice + alfabeto[somma % 26];
}
