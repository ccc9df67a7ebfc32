#pragma once
#include "data/Connessione.h"
#include "ui/FormModifica.h"

namespace Ui { class TfrmImpostazioni; }

// Preferences: archive folder, deadline warning days, picture format and the
// practice's invoicing data.
class TfrmImpostazioni : public FormModifica
{
    Q_OBJECT
public:
    explicit TfrmImpostazioni(QWidget *parent = nullptr);
    ~TfrmImpostazioni() override;

    bool Aggiorna();

    // Shows the preferences modally; answers whether a valid archive folder was confirmed.
    static bool Mostra(QWidget *parent = nullptr);

protected:
    bool Salva() override { return Aggiorna(); }
    void Scarta() override;
    bool eventFilter(QObject *o, QEvent *e) override;

private:
    bool aggiornaArchivio();
    bool aggiornaFatturazione();
    void sfoglia();
    Connessione::Server server() const;
    bool controllaServer();
    void abilitaServer();
    // "Crea archivio sul server" (the installation's empty archive) and "Trasferisci
    // archivio sul server" (the archive in the folder): the copy with its progress and report.
    void copiaSulServer(const QString &cartella, const QString &titolo);

    Ui::TfrmImpostazioni *ui;
    QString m_archivioIniziale;
    int m_paginaCorrente = 0;
};
