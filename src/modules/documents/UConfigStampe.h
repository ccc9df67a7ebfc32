#pragma once
#include "print/UModuli.h"

#include <QDialog>
#include <array>
#include <memory>

class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QTabWidget;
class TConfig;

// "Configurazione Stampe": the printers of the pads and forms, the SSN form's options,
// the margins of the three layouts and their editor, the personal pad's template and
// the certificates' letterhead. Every change goes into the settings at once; "Conferma"
// writes them and the layouts changed, "Annulla" puts back the settings of the file and
// the layouts as they were on opening.
class TfrmConfigStampe : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmConfigStampe(QWidget *parent = nullptr);
    ~TfrmConfigStampe() override;
    static void Mostra(QWidget *parent = nullptr);

    bool Modificato() const { return m_modificato; }
    bool Conferma();
    void Annulla();
    // The tab's layout moved by the arrows: dx, dy in cm.
    void Sposta(int tipo, double dx, double dy);

public slots:
    void reject() override;

protected:
    void closeEvent(QCloseEvent *e) override;

private:
    struct Margini
    {
        QDoubleSpinBox *sx = nullptr, *sup = nullptr;
    };
    QWidget *schedaModulo(int tipo);
    QComboBox *stampanti(const char *nome, const QString &scelta);
    void controlliInImpostazioni();
    void mostraMargini(int tipo);
    void ripristinaModuli();
    void modificaModulo(int tipo);

    QTabWidget *m_schede;
    QComboBox *m_stampanteSSN = nullptr, *m_stampantePersonale = nullptr, *m_stampanteCertificati = nullptr,
              *m_stampanteINPS = nullptr, *m_stampanteINAIL = nullptr;
    QCheckBox *m_timbroSSN, *m_barreFarmaci, *m_barrePrestazioni, *m_sempreASL, *m_timbroINPS, *m_timbroINAIL;
    QComboBox *m_noteAIFA, *m_confezioni;
    std::array<Margini, 3> m_margini;
    std::array<std::unique_ptr<TModulo>, 3> m_copie;   // the layouts as on opening
    std::array<bool, 3> m_moduloCambiato{};
    std::unique_ptr<TConfig> m_impostazioni;            // the settings as on opening
    bool m_modificato = false;
    bool m_carica = false;
    bool m_chiuso = false;
};
