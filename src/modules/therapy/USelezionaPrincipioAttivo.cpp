#include "modules/therapy/USelezionaPrincipioAttivo.h"

#include "data/Connessione.h"
#include "data/RecordSetModel.h"
#include "data/UDatiStile.h"
#include "ui/CampiCollegati.h"
#include "ui/Griglia.h"
#include "ui/MessaggioDialogo.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

TfrmSelezionaPrincipioAttivo::TfrmSelezionaPrincipioAttivo(int codice, const QString &testo, QWidget *parent)
    : QDialog(parent), m_cerca(new QLineEdit(this)), m_griglia(new QTableView(this)), m_principi(new RecordSet(this))
{
    setObjectName(QStringLiteral("frmSelezionaPrincipioAttivo"));
    setWindowTitle(QStringLiteral("Seleziona Principio Attivo"));
    m_cerca->setObjectName(QStringLiteral("edCerca"));
    m_griglia->setObjectName(QStringLiteral("grPrincipi"));
    auto *l = new QVBoxLayout(this);
    auto *r = new QHBoxLayout;
    r->addWidget(new QLabel(QStringLiteral("Cerca"), this));
    r->addWidget(m_cerca);
    l->addLayout(r);
    l->addWidget(m_griglia);
    auto *pulsanti = new QHBoxLayout;
    pulsanti->addStretch();
    auto *seleziona = new QPushButton(QStringLiteral("Seleziona"), this);
    seleziona->setObjectName(QStringLiteral("btSeleziona"));
    auto *annulla = new QPushButton(QStringLiteral("Annulla"), this);
    annulla->setObjectName(QStringLiteral("btAnnulla"));
    pulsanti->addWidget(seleziona);
    pulsanti->addWidget(annulla);
    l->addLayout(pulsanti);
    connect(seleziona, &QPushButton::clicked, this, &TfrmSelezionaPrincipioAttivo::Seleziona);
    connect(annulla, &QPushButton::clicked, this, &QDialog::reject);

    auto *modello = new RecordSetModel(m_principi, this);
    modello->addColumn(QStringLiteral("Descrizione"), QStringLiteral("Principio Attivo"));
    modello->setReadOnly(true);
    if (codice <= 0)
        m_cerca->setText(testo);
    Cerca();
    PreparaGriglia(m_griglia, modello, [this] { Seleziona(); });
    // A given principle is found once, in the whole list.
    if (codice > 0)
        m_principi->locate(QStringLiteral("Codice"), codice);
    connect(m_cerca, &QLineEdit::textChanged, this, &TfrmSelezionaPrincipioAttivo::Cerca);
    resize(420, 480);
}

void TfrmSelezionaPrincipioAttivo::Cerca()
{
    const QSqlDatabase db = DBCartella();
    LetturaRiuscita(m_principi->open(db,
                                     QStringLiteral("SELECT \"Codice\", \"Descrizione\" FROM \"Principi Attivi\" WHERE "
                                                    "\"Descrizione\" %1 ? ORDER BY \"Codice\"")
                                         .arg(Connessione::SimileA(db)),
                                     QVariantList{QLatin1Char('%') + m_cerca->text().trimmed() + QLatin1Char('%')}),
                    m_principi);
}

void TfrmSelezionaPrincipioAttivo::Seleziona()
{
    if (!m_principi->hasCurrent()) {
        MessaggioDialogo(QStringLiteral("Nessune principio attivo selezionato"), mtAttenzione, mbOK);
        return;
    }
    m_codice = m_principi->value(QStringLiteral("Codice")).toInt();
    m_nome = m_principi->value(QStringLiteral("Descrizione")).toString().trimmed();
    accept();
}

bool SelezionaPrincipioAttivo(int &codice, QString &nome, QWidget *parent)
{
    TfrmSelezionaPrincipioAttivo f(codice, nome, parent);
    if (f.exec() != QDialog::Accepted)
        return false;
    codice = f.Codice();
    nome = f.Nome();
    return true;
}
