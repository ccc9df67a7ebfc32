#pragma once
#include <QDialog>

class QComboBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QRadioButton;
class QToolButton;

// "Backup Archivio Pazienti": the whole archive into one zip, in a folder or on a
// mounted removable medium, read back before it is called done.
class TfrmBackup : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmBackup(QWidget *parent = nullptr);
    static void Esegui(QWidget *parent = nullptr);

    // The writable removable media mounted now (their folders).
    static QStringList SupportiRimovibili();

    QRadioButton *rbSupporto = nullptr;
    QComboBox *cbSupporti = nullptr;
    QRadioButton *rbCartella = nullptr;
    QLineEdit *edCartella = nullptr;
    QToolButton *btCartella = nullptr;
    QLabel *lbStato = nullptr;
    QProgressBar *pbProgress = nullptr;
    QPushButton *btBackup = nullptr;
    QPushButton *btAnnulla = nullptr;
    // Shown while a restore's previous archive is kept beside the archive.
    QPushButton *btEliminaConservato = nullptr;

protected:
    void reject() override;

private:
    void backup();
    void eliminaConservato();
    void mostraConservato();
    bool m_inCorso = false;
    bool m_annullato = false;
};
