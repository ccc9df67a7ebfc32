#pragma once
#include <QDialog>

class QFileSystemModel;
class QTreeView;

// Folder picker: a tree of the file system's folders.
class TfrmCercaCartella : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmCercaCartella(const QString &cartellaIniziale, QWidget *parent = nullptr);
    QString CartellaScelta() const;

    // Shows the picker; answers the chosen folder or an empty text when cancelled.
    static QString Scegli(const QString &cartellaIniziale, QWidget *parent = nullptr);

private:
    QFileSystemModel *m_modello;
    QTreeView *m_albero;
};
