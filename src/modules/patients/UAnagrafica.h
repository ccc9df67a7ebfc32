#pragma once
#include "ui/FormModifica.h"

#include <functional>

namespace Ui { class TfrmAnagrafica; }
class QLineEdit;
class QStringListModel;
class CampoData;
class ListaDettaglio;
class RecordSetModel;

// The demographics of one patient: identity, birth, residence, health-service data,
// tax code, consent, notes, other data, death, phones and photo. The patient's row
// and phones stay pending until "Conferma" writes them together in one transaction;
// a new patient exists in the archive only from then on.
class TfrmAnagrafica : public FormModifica
{
    Q_OBJECT
public:
    enum Pagina { DatiPrincipali = 0, DatiSSN = 1, AltriDati = 2 };

    // IDPaziente 0 creates a new patient.
    explicit TfrmAnagrafica(int IDPaziente, QWidget *parent = nullptr);
    ~TfrmAnagrafica() override;

    bool Creazione() const { return m_creazione; }
    bool Trovato() const;               // there is a row to edit
    int IDPaziente() const;             // the archive's key once saved
    RecordSet *Tabanagrafica() const { return Tabella(); }
    RecordSet *TabTelefono() const { return m_telefoni; }
    void ImpostaPagina(int pagina);

    void Calcola();                     // the tax code from the data typed
    void EliminaTelefono();
    void CaricaFoto();
    QString FileFoto() const { return m_fileFoto; }

protected:
    void CaricaCampi() override;
    bool Valida() override;
    void ScriviCampi() override;
    bool Salva() override;
    void Scarta() override;
    QString MessaggioNonTrovato() const override;

private:
    static RecordSet *apriTabella(int IDPaziente);
    void riempiElenchi();
    void collega();
    void aggiornaEta();
    void apriFoto();
    bool rifiuta(const QString &messaggio, int pagina, QWidget *campo);
    bool validaData(CampoData *campo, const QString &nome, const QString &colonna, int pagina);
    bool validaComune(QLineEdit *campo, QWidget *provincia, const QString &colonna, int pagina);
    bool validaStato();
    void imposta(const QString &colonna, const QVariant &valore);
    bool apriTelefono(bool nuovo);

    Ui::TfrmAnagrafica *ui;
    bool m_creazione;
    RecordSet *m_telefoni;
    RecordSetModel *m_modelloTelefoni;
    ListaDettaglio *m_dettaglioTelefoni;
    QStringListModel *m_stati;
    bool m_caricamento = false;
    bool m_cambiatoNascita = false;
    bool m_cambiatoResidenza = false;
    bool m_cambiatoDecesso = false;
    QString m_fileFoto;
};

// Closes the patient forms, edits the current patient's demographics and then
// makes the same patient current again, so that everything shows the new data.
void ApriAnagrafica();
