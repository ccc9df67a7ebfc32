#pragma once
#include <QObject>
#include <QString>
#include <functional>

class QAbstractButton;
class QTableView;
class RecordSet;

// The detail rows inside an edit form (a patient's phones, a vaccination's
// administrations, the drugs of abuse of a record): "Nuovo", "Apri" and "Elimina" over
// a record set that stays pending with the form's own data, each row edited in its own
// form. Whatever changes a row marks the form modified.
class ListaDettaglio : public QObject
{
    Q_OBJECT
public:
    struct Testi
    {
        QString nessunoSelezionato;  // "Apri" on no row; empty: nothing happens
        QString domandaElimina;      // asked before a row is deleted
    };
    // modifica(nuova): edits the current row or a new one in its form and answers whether
    // it was confirmed. modificato: marks the edit form modified.
    ListaDettaglio(QObject *parent, RecordSet *righe, std::function<bool(bool nuova)> modifica,
                   std::function<void()> modificato, Testi testi);

    // The buttons found by name in form (a null name or a missing button is left out).
    void Collega(QWidget *form, const char *nuovo, const char *apri, const char *elimina);

    void Nuovo();
    void Apri();
    void Elimina();

private:
    RecordSet *m_righe;
    std::function<bool(bool)> m_modifica;
    std::function<void()> m_modificato;
    Testi m_testi;
};
