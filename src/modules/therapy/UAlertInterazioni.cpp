#include "modules/therapy/UAlertInterazioni.h"

#include "ui/UCommonUI.h"

#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

TfrmAlertInterazioni::TfrmAlertInterazioni(const FarmacoInEsame &f, const QString &paziente,
                                           const QList<RigaInterazione> &righe, QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("frmAlertInterazioni"));
    setWindowTitle(QStringLiteral("Possibile interazione rilevata per il farmaco ") + f.Nome);
    auto *l = new QVBoxLayout(this);
    auto *testo = new QLabel(QStringLiteral("Attenzione : il farmaco ") + f.Nome + QStringLiteral(", contenente il principio attivo ")
                                 + f.NomePrincipio
                                 + QStringLiteral(", presenta delle interazioni con i seguenti farmaci attualmente presenti "
                                                  "nella terapia del paziente ")
                                 + paziente,
                             this);
    testo->setObjectName(QStringLiteral("lbAttenzione"));
    testo->setWordWrap(true);
    l->addWidget(testo);
    auto *griglia = new QTableWidget(int(righe.size()), 3, this);
    griglia->setObjectName(QStringLiteral("grInterazioni"));
    griglia->setHorizontalHeaderLabels({QStringLiteral("Farmaco"), QStringLiteral("Principio Attivo"), QStringLiteral("Interazione")});
    griglia->setEditTriggers(QAbstractItemView::NoEditTriggers);
    griglia->verticalHeader()->hide();
    griglia->horizontalHeader()->setStretchLastSection(true);
    for (int i = 0; i < righe.size(); ++i) {
        griglia->setItem(i, 0, new QTableWidgetItem(righe[i].Farmaco));
        griglia->setItem(i, 1, new QTableWidgetItem(righe[i].PrincipioAttivo));
        griglia->setItem(i, 2, new QTableWidgetItem(righe[i].Interazione));
    }
    griglia->resizeColumnsToContents();
    l->addWidget(griglia);
    auto *ok = Pulsante(this, "btOK", QStringLiteral("OK"));
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    l->addWidget(ok, 0, Qt::AlignRight);
    resize(720, 320);
}
