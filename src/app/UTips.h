#pragma once
#include <QDialog>
#include <QString>
#include <QUrl>
#include <functional>
#include <memory>

namespace Ui { class TfrmTips; }

// The actions a tip names, from its <meta name="azioni" content="acTerapie acProntuario">:
// a tip about an action of a module not built yet is not shown.
QStringList AzioniTip(const QString &fileTip);

// The tips of the day: files "Tip" + three digits + ".htm" in the tips folder, and
// the reader's place in them, kept in the section "Tips Manager" of the settings file.
// Only the tips whose actions are all available are shown (every tip without a test).
class GestoreTips
{
public:
    using AzioneDisponibile = std::function<bool(const QString &azione)>;
    GestoreTips(const QString &cartella, const QString &fileImpostazioni, const AzioneDisponibile &disponibile = {});

    // The number of tips, read from the name of the last tip file of the folder
    // ("Tip012.htm" gives 12); 0 when there is none.
    static int ContaTips(const QString &cartella);

    int NumeroTips() const { return m_numero; }
    QList<int> Mostrati() const { return m_mostrati; }   // the numbers of the tips shown, in order
    int TipCorrente() const { return m_corrente; }
    // A tip that is not shown gives way to the next one shown; a number out of range to the first.
    void ImpostaTipCorrente(int numero);
    int Precedente() const;   // the tip shown before the current one, 0 at the first
    int Successivo() const;   // the tip shown after the current one, 0 at the last
    bool Visualizza() const { return m_visualizza; }
    void ImpostaVisualizza(bool v) { m_visualizza = v; }
    bool DaMostrare() const { return !m_mostrati.isEmpty() && m_visualizza; }
    QUrl UrlTip(int numero) const;
    QString FileImpostazioni() const { return m_fileImpostazioni; }

    // On leaving: the next start shows the tip after the current one (the first
    // after the last); both keys are written. False when the file cannot be written.
    bool Salva();

private:
    QString m_cartella;
    QString m_fileImpostazioni;
    int m_numero = 0;
    QList<int> m_mostrati;
    int m_corrente = 1;
    bool m_visualizza = true;
};

QString FileImpostazioniTips();   // the edition's settings file (NomeFileImpostazioni) in CartellaUtente

// Puts the tips shipped with the program into a folder that has none (creating it).
// Answers true when the folder holds tips afterwards.
bool InstallaTips(const QString &cartella);

class TfrmTips : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmTips(GestoreTips &gestore, QWidget *parent = nullptr);
    ~TfrmTips() override;

    // At start: installs the shipped tips when the folder has none, then shows the
    // current tip modally unless the user switched the tips off. True when shown.
    static bool MostraSeAttivo(QWidget *parent = nullptr, const GestoreTips::AzioneDisponibile &disponibile = {});

    void done(int risultato) override;

private:
    void mostraTip(int numero);

    std::unique_ptr<Ui::TfrmTips> ui;
    GestoreTips &m_gestore;
    bool m_salvato = false;
};
