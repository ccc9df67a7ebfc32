// A one-page certificate filled for a patient and written as PDF: what a doctor waits
// for between "Compila" and the document (target: under 100 ms a page).
#include "ArchivioBench.h"
#include "core/UConfig.h"
#include "core/UGlobal.h"
#include "data/ArchivioVuoto.h"
#include "data/MedicoCorrente.h"
#include "data/PazienteAperto.h"
#include "data/UDatiStile.h"
#include "print/ModelliTesto.h"

#include <QBuffer>
#include <QFileInfo>
#include <QGuiApplication>
#include <QPdfWriter>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTextDocument>

#include <benchmark/benchmark.h>
#include <cstdio>

namespace {
// A template field as an anchor whose href is "campo:" followed by the tag, with the placeholder
// as its text, e.g. campo("«data»", "[data]") gives <a href="campo:«data»">[data]</a>.
QString campo(const char *tag, const char *segnaposto)
{
    return QStringLiteral("<a href=\"campo:%1\">%2</a>").arg(QString::fromUtf8(tag), QString::fromUtf8(segnaposto));
}

// Fields for the doctor, the patient, the place and the date, around twelve paragraphs of plain
// text that bring the certificate to about a page.
QString certificato()
{
    QString html = QStringLiteral("<p>") + campo("«titolo medico»", "[titolo]") + QLatin1Char(' ')
                   + campo("«nome medico»", "[nome]") + QLatin1Char(' ') + campo("«cognome medico»", "[cognome]")
                   + QStringLiteral("</p><p align=\"center\"><b>CERTIFICATO DI BUONA SALUTE</b></p><p>Si certifica che ")
                   + campo("«sig/sig.ra»", "[sig]") + QLatin1Char(' ') + campo("«nome paziente»", "[nome]") + QLatin1Char(' ')
                   + campo("«cognome paziente»", "[cognome]") + QStringLiteral(", nat") + campo("«o/a»", "[o]")
                   + QStringLiteral(" il ") + campo("«data nascita paziente»", "[data]") + QStringLiteral(" e residente a ")
                   + campo("«comune residenza paziente»", "[comune]") + QStringLiteral(" in ")
                   + campo("«indirizzo paziente»", "[indirizzo]") + QStringLiteral(", è in buono stato di salute.</p>");
    for (int i = 0; i < 12; ++i)
        html += QStringLiteral("<p>Riga di testo del certificato, come un medico la scrive nel suo modello.</p>");
    return html + QStringLiteral("<p>") + campo("«comune medico»", "[luogo]") + QStringLiteral(", ")
           + campo("«data»", "[data]") + QStringLiteral("</p>");
}

// Each iteration does the whole path: it parses the HTML, fills the fields from the open patient
// and the selected doctor, and writes the PDF into memory, so no disk time is measured.
void BM_CertificatoInPDF(benchmark::State &state)
{
    const QString html = certificato();
    for (auto _ : state) {
        QTextDocument documento;
        documento.setHtml(html);
        // A fresh TfrmStampaTesti is made for each iteration and discarded after FillFields.
        TfrmStampaTesti().FillFields(documento, nullptr, false);
        QBuffer pdf;
        pdf.open(QIODevice::WriteOnly);
        QPdfWriter scrittore(&pdf);
        documento.print(&scrittore);
        // The size of the PDF is used, so the compiler cannot drop the printing.
        benchmark::DoNotOptimize(pdf.data().size());
    }
}
BENCHMARK(BM_CertificatoInPDF)->Unit(benchmark::kMillisecond);
}

int main(int argc, char **argv)
{
    // The offscreen platform lets QGuiApplication, which text layout and PDF output need, start
    // without a display; it must be set before the application object exists.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    QTemporaryDir dir;
    QString errore;
    // The archive's connections are opened in the global frmDatiStile, where DBCartella and the
    // patient and doctor lookups expect them.
    if (!ApriArchivioBench(dir, frmDatiStile, &errore)) {
        std::fprintf(stderr, "archivio di prova: %s\n", qPrintable(errore));
        return 1;
    }
    QSqlQuery q(DBCartella());
    // The city of residence is looked up by name in Standards.Comuni; if no row matches, the
    // subquery leaves it NULL.
    q.exec(QStringLiteral("INSERT INTO \"Anagrafica\" (\"Cognome\", \"Nome\", \"Maschio\", \"Data_nascita\", "
                          "\"Residenza_ID_Citta\", \"Residenza_indirizzo\") VALUES ('Santangelo', 'Maria Grazia', 0, "
                          "'1957-04-30', (SELECT \"IDComune\" FROM \"Standards\".\"Comuni\" WHERE \"Descrizione\" = 'Bologna'), "
                          "'Via Emilia 12')"));
    const int paziente = q.lastInsertId().toInt();
    q.exec(QStringLiteral("INSERT INTO \"Medici\" (\"UserName\", \"TipoUtente\", \"Titolo\", \"Nome\", \"Cognome\") "
                          "VALUES ('medico', 1, 'Dott.', 'Gianfilippo', 'Cavalcanti')"));
    // The benchmark only makes sense with a patient open and a doctor selected, so main stops with
    // exit code 1 before any benchmark runs if either fails.
    if (!DatiPaziente().ApriPaziente(paziente) || !DatiMedico().SelezionaMedico(q.lastInsertId().toInt())) {
        std::fprintf(stderr, "paziente o medico di prova non trovati\n");
        return 1;
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
