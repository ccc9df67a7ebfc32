// Started by the tests of the program's closing: a started program whose current
// patient has three unconfirmed changes in two open lists (a new problem, a problem
// marked resolved, a new handicap), waiting to be stopped by a signal. It prints
// "pronto", the archive folder and the two patients when ready; once closed it
// ends at once, leaving its archive for the test to read.
#include "app/SegnaliChiusura.h"
#include "app/UPrincipale.h"
#include "modules/record/Cartella.h"
#include "modules/record/UAnamnesihandicap.h"
#include "modules/record/UProblemiCorrenti.h"
#include "support/CartellaTest.h"

#include <QApplication>
#include <QDate>
#include <QSqlQuery>

#include <cstdio>
#include <unistd.h>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    auto cartella = std::make_unique<CartellaAperta>(1, QStringLiteral("Rossi"), QStringLiteral("Mario"),
                                                     QStringLiteral("1950-05-20"));
    if (!cartella->pronta()) {
        std::fprintf(stderr, "archivio non pronto: %s\n", qPrintable(cartella->errore()));
        return 2;
    }
    ArchivioTemporaneo &a = cartella->archivio();
    const int paziente = cartella->paziente();
    const int altro = a.nuovoPaziente(QStringLiteral("Bianchi"), QStringLiteral("Anna"));
    QList<int> diagnosi;
    QSqlQuery q(QSqlDatabase::database(QStringLiteral("cnStandards"), false));
    if (q.exec(QStringLiteral("SELECT \"ID\" FROM \"PatologieCIM\" WHERE \"Liv2\" <> 0 ORDER BY \"ID\" LIMIT 2")))
        while (q.next())
            diagnosi << q.value(0).toInt();
    if (diagnosi.size() < 2)
        return 3;
    // The problem the user is going to mark resolved, and one of the other patient.
    for (int p : {paziente, altro})
        a.esegui(QStringLiteral("INSERT INTO \"Problemi Correnti\" (\"IDPaziente\", \"IDCodiceCIM\", \"IDStato\") "
                                "VALUES (?, ?, 2)"),
                 {p, diagnosi.at(0)});
    const int risolto = a.valore(QStringLiteral("SELECT min(\"IDProblemaCorrente\") FROM \"Problemi Correnti\"")).toInt();

    TfrmPrincipale &principale = cartella->principale();
    principale.show();
    principale.ApriVoce(VoceCartella::Problemi);
    auto *problemi = cartella->figlio<TfrmProblemiCorrenti>();
    principale.ApriVoce(VoceCartella::Handicap);
    auto *handicap = cartella->figlio<TfrmAnamnesihandicap>();
    if (!problemi || !handicap)
        return 4;
    RecordSet *p = problemi->TABProblemiCorrenti();
    bool fatto = p->locate(QStringLiteral("IDProblemaCorrente"), risolto)
                 && SpostaInAnamnesiRemota(*p, *problemi->TABAnamnesiRemota(), paziente, QDate(1950, 5, 20));
    fatto = fatto && p->append() && p->setValue(QStringLiteral("IDCodiceCIM"), diagnosi.at(1))
            && p->setValue(QStringLiteral("IDStato"), 2);
    RecordSet *h = handicap->Tabella();
    fatto = fatto && h->append() && h->setValue(QStringLiteral("Descrizione"), QStringLiteral("Ipoacusia"))
            && h->setValue(QStringLiteral("IDCausa"), 1);
    if (!fatto || !problemi->Modificato() || !handicap->Modificato())
        return 5;

    InstallaChiusuraSuSegnale();
    std::printf("pronto\t%s\t%d\t%d\n", qPrintable(a.cartella()), paziente, altro);
    std::fflush(stdout);
    const int esito = app.exec();
    std::printf("chiuso\t%d\n", esito);
    std::fflush(stdout);
    // The archive stays for the test (the temporary folders are the test's to remove).
    ::_exit(esito);
}
