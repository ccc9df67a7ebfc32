#pragma once
#include <QWidget>

class QTableWidget;

// The documents issued to the current patient (certificates and letters), newest
// first; "Apri" (or a double click) opens one in the word processor.
class TfrmDocumentiPaziente : public QWidget
{
    Q_OBJECT
public:
    explicit TfrmDocumentiPaziente(QWidget *parent = nullptr);
    // Reads the list again; false when it could not be read (and said why).
    bool Aggiorna();
    // Selects the document and opens it.
    void ApriDocumento(int IDDocumento);
    void Apri();

private:
    QTableWidget *m_griglia;
};

// Shows the list of the current patient's documents (one at a time); with a key,
// opens that document too.
TfrmDocumentiPaziente *ApriDocumentiPaziente(int IDDocumento = 0);
