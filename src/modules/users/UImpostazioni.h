#pragma once
#include <QDialog>

namespace Ui { class TfrmImpostazioni; }

// Preferences: archive folder, deadline warning days, picture format and the
// practice's invoicing data.
class TfrmImpostazioni : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmImpostazioni(QWidget *parent = nullptr);
    ~TfrmImpostazioni() override;

    bool Confermato() const { return m_confermato; }
    bool Aggiorna();

    // Shows the preferences modally; answers whether a valid archive folder was confirmed.
    static bool Mostra(QWidget *parent = nullptr);

public slots:
    void reject() override;   // closing asks before losing a changed folder

protected:
    bool eventFilter(QObject *o, QEvent *e) override;

private:
    bool aggiornaArchivio();
    bool aggiornaFatturazione();
    void sfoglia();

    Ui::TfrmImpostazioni *ui;
    QString m_archivioIniziale;
    bool m_modificato = false;
    bool m_confermato = false;
    bool m_chiusuraDecisa = false;
    int m_paginaCorrente = 0;
};
