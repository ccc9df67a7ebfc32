#pragma once
#include "print/ModelliTesto.h"

#include <QDialog>
#include <QList>

class QLineEdit;

// Asks the values of a template's fields that have no standard value: one line per
// field, its name and a box; the list scrolls beyond 15 fields.
class TfrmRichiestaCampiNonStandard : public QDialog
{
    Q_OBJECT
public:
    TfrmRichiestaCampiNonStandard(const QString &nomeModello, const QList<TCampoNonStandard> &campi,
                                  QWidget *parent = nullptr);
    // The boxes' texts, in the order of the fields.
    QStringList Valori() const;
    // "Conferma" stores every box into its field's value and answers true.
    static bool Esegui(const QString &nomeModello, QList<TCampoNonStandard> &campi, QWidget *parent = nullptr);

private:
    QList<QLineEdit *> m_caselle;
};
