/*
 * Builds the frameless splash shown at start: the local intro picture when it loads, otherwise a
 * coloured panel with the program's name in large white type, plus the edition's version text. A
 * single-shot timer accepts the dialog after DurataMs, so Mostra's exec() returns by itself. It
 * also points the help system at the edition's help file in the program folder.
 */
#include "app/UIntro.h"
#include "ui_UIntro.h"

#include "ui/Aiuto.h"
#include "core/UGlobal.h"

#include <QFileInfo>
#include <QPixmap>
#include <QTimer>

TfrmIntro::TfrmIntro(QWidget *parent) : QDialog(parent), ui(new Ui::TfrmIntro)
{
    ui->setupUi(this);
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
    setWindowTitle(NomeEdizione());

    Aiuto::ImpostaFile(CartellaProgramma() + QLatin1Char('/') + Aiuto::NomeFileEdizione());

    const QString immagine = CartellaMMLocali() + QStringLiteral("/intro.bmp");
    // A missing file and an unreadable one both give a null pixmap, and so the text panel.
    const QPixmap foto = QFileInfo::exists(immagine) ? QPixmap(immagine) : QPixmap();
    if (!foto.isNull()) {
        ui->imIntro->setPixmap(foto);
        adjustSize();
    } else {
        // Without the picture: a plain panel with the program's name.
        setStyleSheet(QStringLiteral("#TfrmIntro { background: #1f4e79; }"
                                     "QLabel { color: white; }"));
        QFont carattere = ui->imIntro->font();
        carattere.setPointSize(28);
        carattere.setBold(true);
        ui->imIntro->setFont(carattere);
        ui->imIntro->setText(NomeEdizione());
    }
    ui->lbVersione->setText(TestoVersione());

    QTimer::singleShot(DurataMs, this, &QDialog::accept);
}

TfrmIntro::~TfrmIntro() = default;

QString TfrmIntro::TestoVersione()
{
    return (EdizioneOrlanda() ? QStringLiteral("Versione ") : QStringLiteral("Versione Professional "))
           + StringaVersione() + QStringLiteral(" per Linux");
}

void TfrmIntro::Mostra(QWidget *parent)
{
    TfrmIntro intro(parent);
    intro.exec();
}
