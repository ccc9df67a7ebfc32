/*
 * Shows a CUF note's text and, when the note asks for it, makes the doctor choose class A or C
 * and, with two notes, which one to use. LeggiNotaCUF reads the note's file, turning RTF into HTML
 * with the external unrtf tool when it is on the path, and also produces plain text for the class
 * check. Without a file, MostraNotaDelCatalogo shows what the drug catalogue says. ScegliNotaCUF
 * runs the choice and updates the caller's class and 1-based note index; MostraNotaCUF only
 * displays.
 */
#include "modules/therapy/UVisNoteCuf.h"

#include "core/UGlobal.h"
#include "data/UDatiStile.h"
#include "modules/therapy/ControlliTerapia.h"
#include "ui/CampiCollegati.h"
#include "ui/MessaggioDialogo.h"
#include "ui/UCommonUI.h"

#include <QComboBox>
#include <QFile>
#include <QHBoxLayout>
#include <QLabel>
#include <QProcess>
#include <QPushButton>
#include <QStandardPaths>
#include <QTextBrowser>
#include <QTextDocument>
#include <QVBoxLayout>

bool LeggiNotaCUF(const QString &codice, QString *html, QString *testo)
{
    // An empty path or an unreadable file answers false and leaves html and testo as they were.
    const QString percorso = FileNotaCUF(CartellaNoteCuf(), codice);
    QFile f(percorso);
    if (percorso.isEmpty() || !f.open(QIODevice::ReadOnly))
        return false;
    const QByteArray dati = f.readAll();
    // html is cleared here, so an empty html after the call means no conversion took place.
    html->clear();
    // Conversion is tried only for RTF content and only when unrtf is found on the path.
    if (dati.startsWith("{\\rtf") && !QStandardPaths::findExecutable(QStringLiteral("unrtf")).isEmpty()) {
        QProcess p;
        p.start(QStringLiteral("unrtf"), {QStringLiteral("--html"), QStringLiteral("--quiet"), percorso});
        // The output is used only if unrtf ends normally with code 0 within 10 seconds; otherwise
        // html stays empty.
        if (p.waitForFinished(10000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0)
            *html = QString::fromUtf8(p.readAllStandardOutput());
    }
    // The plain text comes from the converted HTML, or else from the raw bytes read as UTF-8,
    // which for unconverted RTF means its source.
    if (!html->isEmpty()) {
        QTextDocument d;
        d.setHtml(*html);
        *testo = d.toPlainText();
    } else {
        *testo = QString::fromUtf8(dati);
    }
    return true;
}

TfrmVisNoteCuf::TfrmVisNoteCuf(const QString &codice, const QString &testo, bool sceltaClasse, const QStringList &note,
                               int indice, QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("frmVisNoteCuf"));
    setWindowTitle(QStringLiteral("Nota ") + codice);
    auto *l = new QVBoxLayout(this);
    auto *vista = new QTextBrowser(this);
    vista->setObjectName(QStringLiteral("RichView"));
    l->addWidget(vista);
    QString html, semplice;
    // The file wins over the passed text; the text is used only when no file could be read, as
    // rich text with clickable links when it looks like HTML.
    if (LeggiNotaCUF(codice, &html, &semplice)) {
        if (html.isEmpty())
            vista->setPlainText(semplice);
        else
            vista->setHtml(html);
    } else if (Qt::mightBeRichText(testo)) {
        vista->setOpenExternalLinks(true);
        vista->setHtml(testo);
    } else {
        vista->setPlainText(testo);
    }
    resize(640, 480);
    if (!sceltaClasse)
        return;
    // The doctor must choose: no way out of the window but the two classes.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    auto *riga = new QHBoxLayout;
    // The note picker appears only with exactly two notes; IndiceNotaValido's 1-based index is
    // shifted down to the combo box's 0-based one.
    if (note.size() == 2) {
        riga->addWidget(new QLabel(QStringLiteral("Nota da utilizzare"), this));
        m_note = new QComboBox(this);
        m_note->setObjectName(QStringLiteral("cbNota"));
        m_note->addItems(note);
        m_note->setCurrentIndex(IndiceNotaValido(indice) - 1);
        riga->addWidget(m_note);
    }
    riga->addStretch();
    for (const QString &classe : {QStringLiteral("A"), QStringLiteral("C")}) {
        auto *b = Pulsante(this, classe == QLatin1String("A") ? "btClasseA" : "btClasseC", QStringLiteral("Classe ") + classe);
        // Each button stores its class letter and closes the dialog as accepted.
        connect(b, &QPushButton::clicked, this, [this, classe] {
            m_classe = classe;
            accept();
        });
        riga->addWidget(b);
    }
    l->addLayout(riga);
}

// Back to a 1-based index; without the picker the answer is always 1.
int TfrmVisNoteCuf::IndiceNota() const { return m_note ? m_note->currentIndex() + 1 : 1; }

namespace {
// Without the note's file, what the catalogue says of it; false (and the message) when
// it says nothing either.
bool MostraNotaDelCatalogo(const QString &codice, QWidget *parent)
{
    // A read error is shown by LetturaRiuscita and answers false.
    QString errore;
    const std::optional<NotaCatalogo> nota = NotaDelCatalogo(DBCartella(), codice, &errore);
    if (!LetturaRiuscita(nota.has_value(), QStringLiteral("la nota del catalogo dei farmaci"), errore))
        return false;
    if (nota->Nome.isEmpty()) {
        MessaggioDialogo(QStringLiteral("Impossibile trovare la nota specificata"), mtAttenzione, mbOK);
        return false;
    }
    // The catalogue's entry is turned into a page and shown with no class choice.
    TfrmVisNoteCuf f(codice, PaginaNotaSenzaTesto(*nota), false, {}, 1, parent);
    f.exec();
    return true;
}
}

void ScegliNotaCUF(QString &classe, int &indiceNota, const QString &nota1, const QString &nota2, const QString &codice,
                   QWidget *parent)
{
    QString html, testo;
    if (!LeggiNotaCUF(codice, &html, &testo)) {
        // Without the note's text the class cannot be read from it: it stays as it was.
        MostraNotaDelCatalogo(codice, parent);
        // Without the note's text the index is still normalised with IndiceNotaValido.
        indiceNota = IndiceNotaValido(indiceNota);
        return;
    }
    const bool scelta = NotaRichiedeClasse(testo);
    QStringList note;
    // Empty note names are left out, so a single real note gives no picker.
    for (const QString &n : {nota1, nota2})
        if (!n.isEmpty())
            note << n;
    TfrmVisNoteCuf f(codice, testo, scelta, note, indiceNota, parent);
    f.exec();
    // When no class is required only the index is normalised and the class is left alone.
    if (!scelta) {
        indiceNota = IndiceNotaValido(indiceNota);
        return;
    }
    // A dialog closed without pressing a class button keeps the old class, but the index still
    // takes the picker's value.
    if (!f.Classe().isEmpty())
        classe = f.Classe();
    indiceNota = f.IndiceNota();
}

void MostraNotaCUF(const QString &codice, QWidget *parent)
{
    QString html, testo;
    if (!LeggiNotaCUF(codice, &html, &testo)) {
        MostraNotaDelCatalogo(codice, parent);
        return;
    }
    // Display only: no class choice and no notes to pick.
    TfrmVisNoteCuf f(codice, testo, false, {}, 1, parent);
    f.exec();
}
