/*
 * Builds a warning dialog for the interactions found for a drug about to be prescribed. It holds a
 * label naming the drug, its principle and the patient, a read-only table with one row per
 * interaction, a label naming the table checked, and an OK button that accepts. Severity and
 * source columns appear only when at least one row has a severity.
 */
#include "modules/therapy/UAlertInterazioni.h"

#include "ui/UCommonUI.h"

#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include <algorithm>

TfrmAlertInterazioni::TfrmAlertInterazioni(const FarmacoInEsame &f, const QString &paziente,
                                           const QList<RigaInterazione> &righe, const QString &tabella,
                                           QWidget *parent)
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
    // One row with a severity is enough to add both the severity and source columns for every row.
    const bool dettagli = std::any_of(righe.cbegin(), righe.cend(), [](const RigaInterazione &r) { return !r.Gravita.isEmpty(); });
    QStringList colonne{QStringLiteral("Farmaco"), QStringLiteral("Principio Attivo")};
    if (dettagli)
        colonne << QStringLiteral("Gravità");
    colonne << QStringLiteral("Interazione");
    if (dettagli)
        colonne << QStringLiteral("Fonte");
    auto *griglia = new QTableWidget(int(righe.size()), int(colonne.size()), this);
    griglia->setObjectName(QStringLiteral("grInterazioni"));
    griglia->setHorizontalHeaderLabels(colonne);
    griglia->setEditTriggers(QAbstractItemView::NoEditTriggers);
    griglia->verticalHeader()->hide();
    griglia->setWordWrap(true);
    griglia->horizontalHeader()->setStretchLastSection(true);
    for (int i = 0; i < righe.size(); ++i) {
        // Cells follow the same optional order as the headers, so each text lands under its own
        // column.
        QStringList celle{righe[i].Farmaco, righe[i].PrincipioAttivo};
        if (dettagli)
            celle << righe[i].Gravita;
        celle << righe[i].Interazione;
        if (dettagli)
            celle << righe[i].Fonte;
        for (int c = 0; c < celle.size(); ++c)
            griglia->setItem(i, c, new QTableWidgetItem(celle.at(c)));
    }
    griglia->resizeColumnsToContents();
    // The long texts wrap within a readable width instead of one endless line.
    const int colonnaTesto = int(colonne.indexOf(QStringLiteral("Interazione")));
    griglia->setColumnWidth(colonnaTesto, 360);
    if (dettagli)
        griglia->setColumnWidth(colonnaTesto + 1, 220);
    // Row heights are measured after the widths are fixed, so wrapped text gets its full height.
    griglia->resizeRowsToContents();
    l->addWidget(griglia);
    auto *fonte = new QLabel(QStringLiteral("Interazioni controllate con la ") + tabella + QLatin1Char('.'), this);
    fonte->setObjectName(QStringLiteral("lbTabella"));
    fonte->setWordWrap(true);
    l->addWidget(fonte);
    auto *ok = Pulsante(this, "btOK", QStringLiteral("OK"));
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    l->addWidget(ok, 0, Qt::AlignRight);
    // The wider window makes room for the two extra columns.
    resize(dettagli ? 1100 : 720, 360);
}
