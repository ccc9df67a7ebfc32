#pragma once
#include <QDialog>
#include <functional>
#include <memory>

namespace Ui { class TfrmServerNonRaggiungibile; }

// At start, when the archive's server cannot be opened (switched off, restarting, a
// wrong address, a refused login): says why and lets the user try again, correct the
// server's settings ("Impostazioni archivio…", with "Prova connessione") or leave.
// The settings change only through "Impostazioni archivio…" and its "Conferma".
class TfrmServerNonRaggiungibile : public QDialog
{
    Q_OBJECT
public:
    // riprova opens the archive again and answers why it could not (empty: opened).
    TfrmServerNonRaggiungibile(const QString &motivo, std::function<QString()> riprova, QWidget *parent = nullptr);
    ~TfrmServerNonRaggiungibile() override;

    // True once the archive opened; false when the user chose "Esci".
    static bool Risolvi(const QString &motivo, const std::function<QString()> &riprova, QWidget *parent = nullptr);

private:
    void mostra(const QString &motivo);
    void riprova();
    void impostazioni();

    std::unique_ptr<Ui::TfrmServerNonRaggiungibile> ui;
    std::function<QString()> m_riprova;
    int m_tentativi = 0;
};
