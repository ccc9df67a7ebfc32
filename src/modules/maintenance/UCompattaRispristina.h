#pragma once
#include <QDialog>

class QLabel;
class QProgressBar;

// "Compattazione Archivi": the progress window of a compaction, on top
// of the other windows, shown without blocking them.
class TfrmCompattaRispristina : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmCompattaRispristina(QWidget *parent = nullptr);
    void Stato(const QString &testo, int progresso = -1);

    QLabel *lbStato = nullptr;
    QProgressBar *pbProgress = nullptr;
};

// "Compatta Archivi" and the "/R" switch: the four databases compacted in turn with
// the connections closed. True when everything went well and the connections
// opened again: the caller then closes the program, which must be started anew. A
// failed phase stops there: the connections are opened again, the user is told
// which file and why, and the window closes.
bool CompattaArchivi(QWidget *parent = nullptr);

// "Ripristina Archivio Pazienti": the backup zip chosen by the user (file, when given,
// skips the file dialog) replaces the whole archive after two questions. The open
// forms close first, saving their changes; afterwards no patient is current and the
// connections are open on the restored archive. A zip that is not a sound backup is
// refused and the archive stays as it was. True when the archive was restored.
bool RipristinaArchivio(QWidget *parent = nullptr, const QString &file = {});
