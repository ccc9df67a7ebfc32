/*
 * Builds a modal confirmation that lists the update lines that cannot be stored and lets the user
 * either apply the rest of the update or cancel it. Chiedi creates the dialog on the stack, runs
 * it with exec and turns the result into a bool. "Applica comunque" is wired to accept and
 * "Annulla" to reject, so closing the window also counts as cancelling.
 */
#include "modules/drugs/URigheNonRegistrate.h"

#include <QDir>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

TfrmRigheNonRegistrate::TfrmRigheNonRegistrate(const QStringList &righe, const QString &fileElenco, QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("frmRigheNonRegistrate"));
    setWindowTitle(QStringLiteral("Righe non registrate"));
    auto *v = new QVBoxLayout(this);
    // The message carries the number of lines and the list file path with native separators, e.g.
    // 3 lines and a path written with backslashes on Windows.
    auto *testo = new QLabel(QStringLiteral("%1 righe dell'aggiornamento non possono essere registrate e sono elencate qui sotto.\n"
                                            "\"Applica comunque\" applica il resto dell'aggiornamento e salva l'elenco in \"%2\"; "
                                            "\"Annulla\" lascia l'archivio dei farmaci com'era.")
                                 .arg(righe.size())
                                 .arg(QDir::toNativeSeparators(fileElenco)));
    testo->setObjectName(QStringLiteral("lbMessaggio"));
    testo->setWordWrap(true);
    auto *elenco = new QPlainTextEdit(righe.join(QLatin1Char('\n')));
    elenco->setObjectName(QStringLiteral("mmRigheFallite"));
    elenco->setReadOnly(true);
    auto *applica = new QPushButton(QStringLiteral("Applica comunque"));
    applica->setObjectName(QStringLiteral("btApplicaComunque"));
    // Turned off so that focus on this button does not make Enter accept; only Annulla is the
    // default.
    applica->setAutoDefault(false);
    auto *annulla = new QPushButton(QStringLiteral("Annulla"));
    annulla->setObjectName(QStringLiteral("btAnnulla"));
    annulla->setDefault(true);   // Enter keeps the catalogue as it was
    auto *basso = new QHBoxLayout;
    basso->addStretch(1);
    basso->addWidget(applica);
    basso->addWidget(annulla);
    v->addWidget(testo);
    // Stretch 1 gives the list all the height the window gains when it is resized.
    v->addWidget(elenco, 1);
    v->addLayout(basso);
    connect(applica, &QPushButton::clicked, this, &QDialog::accept);
    connect(annulla, &QPushButton::clicked, this, &QDialog::reject);
    resize(560, 380);
}

bool TfrmRigheNonRegistrate::Chiedi(const QStringList &righe, const QString &fileElenco, QWidget *parent)
{
    TfrmRigheNonRegistrate f(righe, fileElenco, parent);
    return f.exec() == QDialog::Accepted;
}
