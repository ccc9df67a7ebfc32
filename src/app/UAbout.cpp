/*
 * Fills the about dialog with the edition's wording for its title and name label, a larger bold
 * name, the version and a fixed description. It also fills a credits page, read from a resource,
 * whose placeholders take the versions that the linked Qt, SQLite, libsodium and Zint libraries
 * report at run time. Mostra builds the dialog on the stack and runs it modally, so it is gone
 * once the user closes it.
 */
#include "app/UAbout.h"
#include "ui_UAbout.h"

#include "core/UGlobal.h"

#include <QFile>

#include <sodium.h>
#include <sqlite3.h>
#include <zint.h>

TfrmAbout::TfrmAbout(QWidget *parent) : QDialog(parent), ui(new Ui::TfrmAbout)
{
    ui->setupUi(this);
    setWindowTitle(QStringLiteral("Informazioni su ") + NomeEdizione());

    QFont carattere = ui->lbNomeProgramma->font();
    carattere.setPointSize(carattere.pointSize() + 8);
    carattere.setBold(true);
    ui->lbNomeProgramma->setFont(carattere);
    ui->lbNomeProgramma->setText(NomeEdizione());
    ui->lbEdizione->setText(TestoEdizione());
    ui->lbVersione->setText(QStringLiteral("Versione ") + StringaVersione());
    ui->lbDescrizione->setText(QStringLiteral(
        "La cartella clinica dello studio medico: anagrafica ed esenzioni, anamnesi, problemi "
        "codificati ICD-9-CM, visite, vaccinazioni, terapie con il controllo di allergie e "
        "interazioni, richieste ed esiti degli esami, certificati INAIL e INPS, agenda degli "
        "appuntamenti, scadenze e fatture."));
    ui->tbCrediti->setHtml(TestoCrediti());
}

TfrmAbout::~TfrmAbout() = default;

QString TfrmAbout::TestoEdizione()
{
    return EdizioneOrlanda() ? QStringLiteral("Edizione per la medicina del lavoro")
                             : QStringLiteral("Edizione per la medicina generale");
}

QString TfrmAbout::TestoCrediti()
{
    QFile file(QStringLiteral(":/about/crediti.html"));
    // Without the resource the credits page is left empty rather than showing unfilled
    // placeholders.
    if (!file.open(QIODevice::ReadOnly))
        return {};
    // Zint gives its version as one integer with two decimal digits each for minor and patch:
    // 21302 gives 2, 13 and 2, shown as "2.13.2".
    const int zint = ZBarcode_Version();
    const QString versioneZint = QStringLiteral("%1.%2.%3").arg(zint / 10000).arg(zint / 100 % 100).arg(zint % 100);
    return QString::fromUtf8(file.readAll())
        .replace(QLatin1String("{qt}"), QLatin1String(qVersion()))
        .replace(QLatin1String("{sqlite}"), QLatin1String(sqlite3_libversion()))
        .replace(QLatin1String("{sodium}"), QLatin1String(sodium_version_string()))
        .replace(QLatin1String("{zint}"), versioneZint);
}

void TfrmAbout::Mostra(QWidget *parent)
{
    TfrmAbout about(parent);
    about.exec();
}
