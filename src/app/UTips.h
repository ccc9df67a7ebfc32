#pragma once
#include <QDialog>
#include <QString>
#include <QUrl>
#include <memory>

namespace Ui { class TfrmTips; }

// The tips of the day: files "Tip" + three digits + ".htm" in the tips folder, and
// the reader's place in them, kept in the section "Tips Manager" of the settings file.
class GestoreTips
{
public:
    GestoreTips(const QString &cartella, const QString &fileImpostazioni);

    // The number of tips, read from the name of the last tip file of the folder
    // ("Tip012.htm" gives 12); 0 when there is none.
    static int ContaTips(const QString &cartella);

    int NumeroTips() const { return m_numero; }
    int TipCorrente() const { return m_corrente; }
    void ImpostaTipCorrente(int numero);     // kept within 1 and NumeroTips()
    bool Visualizza() const { return m_visualizza; }
    void ImpostaVisualizza(bool v) { m_visualizza = v; }
    bool DaMostrare() const { return m_numero > 0 && m_visualizza; }
    QUrl UrlTip(int numero) const;
    QString FileImpostazioni() const { return m_fileImpostazioni; }

    // On leaving: the next start shows the tip after the current one (the first
    // after the last); both keys are written. False when the file cannot be written.
    bool Salva();

private:
    QString m_cartella;
    QString m_fileImpostazioni;
    int m_numero = 0;
    int m_corrente = 1;
    bool m_visualizza = true;
};

QString FileImpostazioniTips();   // CartellaUtente + "/VelmoraKestral.ini", in both editions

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
    static bool MostraSeAttivo(QWidget *parent = nullptr);

    void done(int risultato) override;

private:
    void mostraTip(int numero);

    std::unique_ptr<Ui::TfrmTips> ui;
    GestoreTips &m_gestore;
    bool m_salvato = false;
};
