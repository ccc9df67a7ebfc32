#pragma once
#include <QDialog>

class QLineEdit;
class QTableView;
class RecordSet;

// Picks an active principle of the drug catalogue by a part of its name.
class TfrmSelezionaPrincipioAttivo : public QDialog
{
    Q_OBJECT
public:
    TfrmSelezionaPrincipioAttivo(int codice, const QString &testo, QWidget *parent = nullptr);
    int Codice() const { return m_codice; }
    QString Nome() const { return m_nome; }
    void Cerca();
    void Seleziona();

private:
    QLineEdit *m_cerca;
    QTableView *m_griglia;
    RecordSet *m_principi;
    int m_codice = 0;
    QString m_nome;
};

// True when a principle was chosen (codice and nome take it).
bool SelezionaPrincipioAttivo(int &codice, QString &nome, QWidget *parent = nullptr);
