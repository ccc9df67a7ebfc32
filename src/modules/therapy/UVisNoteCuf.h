#pragma once
#include <QDialog>

class QComboBox;
class QTextBrowser;

// The prescribing note of a product, read from its file in the notes folder; when the
// note leaves the reimbursement class to the doctor, the buttons "Classe A" and
// "Classe C" (and the choice between two notes) are offered.
class TfrmVisNoteCuf : public QDialog
{
    Q_OBJECT
public:
    TfrmVisNoteCuf(const QString &codice, const QString &testo, bool sceltaClasse, const QStringList &note, int indice,
                   QWidget *parent = nullptr);
    QString Classe() const { return m_classe; }
    int IndiceNota() const;

private:
    QString m_classe;
    QComboBox *m_note = nullptr;
};

// The note document as text to show: RTF through unrtf when it is installed, any
// other file as plain text; false when there is no such file.
bool LeggiNotaCUF(const QString &codice, QString *html, QString *testo);
// Shows the note; when it asks for the class the doctor chooses class and note.
void ScegliNotaCUF(QString &classe, int &indiceNota, const QString &nota1, const QString &nota2, const QString &codice,
                   QWidget *parent = nullptr);
void MostraNotaCUF(const QString &codice, QWidget *parent = nullptr);
