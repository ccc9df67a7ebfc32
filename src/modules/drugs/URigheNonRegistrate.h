#pragma once
#include <QDialog>
#include <QStringList>

// The lines of a drug update that could not be stored, before it is put in place:
// "Applica comunque" applies the rest (the list is kept in the file named), "Annulla"
// leaves the catalogue as it was. One bad line must not hold back every later update.
class TfrmRigheNonRegistrate : public QDialog
{
    Q_OBJECT
public:
    TfrmRigheNonRegistrate(const QStringList &righe, const QString &fileElenco, QWidget *parent = nullptr);

    // Shows the list; true when the user chose "Applica comunque".
    static bool Chiedi(const QStringList &righe, const QString &fileElenco, QWidget *parent = nullptr);
};
