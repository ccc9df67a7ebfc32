/*
 * Helpers shared by the forms: opening a file or web address with the desktop's handler, choosing
 * an Excel file name, filling a printer list, checking a date field before it is assigned, and
 * placing a form centred over the main window. Failures the user must see are reported here
 * through MessaggioDialogo, so callers only read the boolean result. PosizioneCentrata is pure
 * arithmetic on MisureCentratura, while CentraForm collects those measures from the live widgets
 * and moves the window.
 */
#include "ui/UCommonUI.h"

#include "core/UCommon.h"
#include "ui/CampoData.h"
#include "ui/FinestraPrincipale.h"
#include "ui/MessaggioDialogo.h"

#include <QApplication>
#include <QComboBox>
#include <QDesktopServices>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QMainWindow>
#include <QMdiSubWindow>
#include <QPrinterInfo>
#include <QProcess>
#include <QPushButton>
#include <QScreen>
#include <QStatusBar>
#include <QUrl>

// ---- Desktop ----

bool ApriDocumento(const QString &file, const QString &parametri, const QString &cartella)
{
    QString percorso = file;
    // A relative name is resolved against cartella when one is given; otherwise the name is used
    // as it is.
    if (!file.isEmpty() && QFileInfo(file).isRelative() && !cartella.isEmpty())
        percorso = QDir(cartella).filePath(file);
    const QFileInfo fi(percorso);
    int codice = 0;
    if (file.isEmpty() || !fi.exists()) {
        // An empty name or a missing file gets one code and a missing folder another; each code
        // only becomes message text through TestoErroreApertura.
        codice = !file.isEmpty() && !fi.dir().exists() ? 3 : 2;
    } else if (!fi.isReadable()) {
        codice = 5;
    } else if (fi.isFile() && fi.isExecutable() && fi.suffix().isEmpty()) {
        // A program (a plug-in, say) is started with its parameters.
        const QString lavoro = cartella.isEmpty() ? fi.absolutePath() : cartella;
        if (!QProcess::startDetached(fi.absoluteFilePath(), QProcess::splitCommand(parametri), lavoro))
            codice = 11;
    } else if (!QDesktopServices::openUrl(QUrl::fromLocalFile(fi.absoluteFilePath()))) {
        codice = 31;
    }
    if (codice == 0)
        return true;
    MessaggioDialogo(TestoErroreApertura(codice, file), mtErrore, mbOK);
    return false;
}

bool ApriIndirizzoWeb(const QString &indirizzo)
{
    const QUrl url = QUrl::fromUserInput(indirizzo.trimmed());
    // fromUserInput turns a bare host name into a full address; blank text is refused explicitly
    // and shown as an error like any address that cannot be opened.
    if (url.isValid() && !indirizzo.trimmed().isEmpty() && QDesktopServices::openUrl(url))
        return true;
    MessaggioDialogo(QStringLiteral("Impossibile aprire l'indirizzo \"%1\".").arg(indirizzo), mtErrore, mbOK);
    return false;
}

bool ScegliFileExcel(QString &percorso)
{
    QFileDialog dlg(QApplication::activeWindow(), QStringLiteral("Salva in formato Excel"));
    dlg.setObjectName(QStringLiteral("SaveDialog"));
    dlg.setAcceptMode(QFileDialog::AcceptSave);
    dlg.setFileMode(QFileDialog::AnyFile);
    dlg.setDefaultSuffix(QStringLiteral("Xls"));
    dlg.setNameFilter(QStringLiteral("Xls file (*.Xls)"));
    // The overwrite question is ours, in Italian.
    dlg.setOption(QFileDialog::DontConfirmOverwrite);
    if (!percorso.isEmpty()) {
        const QFileInfo fi(percorso);
        dlg.setDirectory(fi.absolutePath());
        dlg.selectFile(fi.fileName());
    }
    // Cancelling, or a dialog answering no file, leaves percorso unchanged.
    if (dlg.exec() != QDialog::Accepted || dlg.selectedFiles().isEmpty())
        return false;
    const QString scelto = dlg.selectedFiles().constFirst();
    // The native overwrite prompt is disabled above, so an existing file is asked about here; No
    // leaves percorso unchanged.
    if (QFileInfo::exists(scelto)
        && MessaggioDialogo(QStringLiteral("Il file è già presente su disco. Vuoi sovrascriverlo ?"), mtConferma, mbYesNo)
               != mrYes)
        return false;
    percorso = scelto;
    return true;
}

// ---- Printers ----

void ElencoStampanti(QComboBox *combo, const QString &nome)
{
    if (!combo)
        return;
    const QStringList nomi = QPrinterInfo::availablePrinterNames();
    combo->clear();
    combo->addItems(nomi);
    // A negative index from IndiceStampante falls back to the first printer; with no printers the
    // combo has no selection.
    combo->setCurrentIndex(nomi.isEmpty() ? -1 : qMax(0, IndiceStampante(nomi, nome)));
}

// ---- Data and forms ----

bool FormAperto(const QWidget *form)
{
    // The pointer is only compared with the live widgets, never dereferenced, so a deleted form
    // answers false; each call walks the whole widget list.
    return form && QApplication::allWidgets().contains(const_cast<QWidget *>(form));
}

bool ImpostaCampoData(CampoData *edit, const std::function<bool(const QVariant &)> &assegna, bool silenzioso)
{
    if (!edit)
        return false;
    const QString testo = edit->displayText();
    // An invalid date fails; the message and the focus move only when not silenzioso.
    if (!DataValida(testo)) {
        if (!silenzioso) {
            MessaggioDialogo(QStringLiteral("La data immessa non è valida, inserire una data valida!"), mtAttenzione, mbOK);
            edit->setFocus();
        }
        return false;
    }
    // An empty mask assigns a null value, clearing the field; without assegna a valid date just
    // answers true.
    const QVariant valore = MascheraDataVuota(testo) ? QVariant() : QVariant(DataISO(LeggiData(testo)));
    return assegna ? assegna(valore) : true;
}

// ---- Form centring ----

QPoint PosizioneCentrata(const MisureCentratura &m)
{
    if (m.figlioMDI) {
        // Never above or left of the area: a child with its title bar out of reach cannot be moved back.
        const int alto = qRound((m.altezzaClient - m.altezzaForm - m.altezzaBarraStato - 82) / 2.0);
        const int sinistra = (m.larghezzaClient - m.larghezzaBarraNavigazione - m.larghezzaForm - 10) / 2;
        return {qMax(0, sinistra), qMax(0, alto)};
    }
    // A top-level form is placed in screen coordinates: the frame-to-client height difference, the
    // main window's origin and the splitter's left edge are added.
    int alto = qRound((m.altezzaClient - m.altezzaForm - m.altezzaBarraStato) / 2.0)
               + (m.altezzaPrincipale - m.altezzaClient) + m.origineY;
    int sinistra = qRound((m.larghezzaClient - m.larghezzaForm - m.larghezzaBarraNavigazione - 10) / 2.0)
                   + m.sinistraSplitter + m.origineX;
    // A form running past the right or bottom edge of the available screen area is centred on the
    // screen on that axis instead, with 16 more taken off the height.
    if (sinistra + m.larghezzaForm > m.schermoX + m.larghezzaSchermo)
        sinistra = m.schermoX + (m.larghezzaSchermo - m.larghezzaForm) / 2;
    if (alto + m.altezzaForm > m.schermoY + m.altezzaSchermo)
        alto = m.schermoY + (m.altezzaSchermo - m.altezzaForm - 16) / 2;
    return {sinistra, alto};
}

void CentraForm(QWidget *form)
{
    TFinestraPrincipale *principale = FinestraPrincipale();
    if (!form || !principale)
        return;
    QMainWindow *frmPrincipale = principale->Finestra();
    auto *sotto = qobject_cast<QMdiSubWindow *>(form);
    // The form may be a subwindow or its content; the subwindow is what moves, and a non-window
    // outside the MDI area is left where it is.
    if (!sotto)
        sotto = qobject_cast<QMdiSubWindow *>(form->parentWidget());
    QWidget *finestra = sotto ? static_cast<QWidget *>(sotto) : form;
    if (!sotto && !form->isWindow())
        return;

    MisureCentratura m;
    m.figlioMDI = sotto != nullptr;
    m.larghezzaClient = frmPrincipale->width();
    m.altezzaClient = frmPrincipale->height();
    m.altezzaPrincipale = frmPrincipale->frameGeometry().height();
    m.altezzaBarraStato = principale->AltezzaBarraStato();
    m.larghezzaBarraNavigazione = principale->LarghezzaBarraNavigazione();
    m.sinistraSplitter = principale->SinistraSplitter();
    // A form not shown yet has no size of its own until its layout is applied:
    // centring it on the default size would put it off centre (and partly off screen).
    if (!finestra->isVisible() && !finestra->testAttribute(Qt::WA_Resized))
        finestra->adjustSize();
    const QRect cornice = finestra->frameGeometry();
    m.larghezzaForm = cornice.width();
    m.altezzaForm = cornice.height();
    m.origineX = frmPrincipale->frameGeometry().x();
    m.origineY = frmPrincipale->frameGeometry().y();
    // Without a screen the screen measures stay at their defaults.
    if (const QScreen *schermo = frmPrincipale->screen()) {
        const QRect area = schermo->availableGeometry();
        m.schermoX = area.x();
        m.schermoY = area.y();
        m.larghezzaSchermo = area.width();
        m.altezzaSchermo = area.height();
    }
    finestra->move(PosizioneCentrata(m));
}

QPushButton *Pulsante(QWidget *padre, const char *nome, const QString &testo)
{
    auto *b = Controllo<QPushButton>(padre, nome);
    b->setText(testo);
    // Not auto-default, so Enter does not press whichever button has the focus.
    b->setAutoDefault(false);
    return b;
}

QHBoxLayout *PulsantiConfermaAnnulla(QWidget *padre)
{
    // The row has no parent; the caller adds it to a layout, and the buttons are reached through
    // their names btConferma and btAnnulla.
    auto *riga = new QHBoxLayout;
    riga->addStretch();
    riga->addWidget(Pulsante(padre, "btConferma", QStringLiteral("Conferma")));
    riga->addWidget(Pulsante(padre, "btAnnulla", QStringLiteral("Annulla")));
    return riga;
}
