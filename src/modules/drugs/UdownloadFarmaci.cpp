/*
 * Runs the drug catalogue update. Esegui checks that the archive is local and that a service
 * address is set, reads the catalogue's date, asks the service for the packages since then, and
 * opens the dialog listing them. Pressing Aggiorna switches to the progress page and runs
 * AggiornamentoFarmaci::Applica, whose callbacks update labels and bars and repaint through
 * ridisegna. Lines that cannot be stored are shown and confirmed through TfrmRigheNonRegistrate. A
 * non-empty m_esito marks that an update was tried: after that the button only closes, and Esegui
 * goes on to look for a program update.
 */
#include "modules/drugs/UdownloadFarmaci.h"

#include "core/IniFile.h"
#include "core/UConfig.h"
#include "core/UGlobal.h"
#include "data/CatalogoFarmaci.h"
#include "data/UDatiStile.h"
#include "modules/drugs/AggiornamentoFarmaci.h"
#include "modules/drugs/UDownloadFarmaciCompleto.h"
#include "modules/drugs/URigheNonRegistrate.h"
#include "ui/Archivio.h"
#include "ui/CampiCollegati.h"
#include "ui/MessaggioDialogo.h"
#include "ui/UCommonUI.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace {
QString fileFarmaci()
{
    // A connection folder set in frmDatiStile wins over the archive folder; Farmaci.db inside it
    // is the file the update works on.
    const QString cartella = frmDatiStile && !frmDatiStile->CartellaConnessioni().isEmpty() ? frmDatiStile->CartellaConnessioni()
                                                                                            : CartellaArchivi();
    return QDir(cartella).filePath(QStringLiteral("Farmaci.db"));
}
// User input is excluded, so labels repaint during the long run without letting clicks start
// anything.
void ridisegna() { QApplication::processEvents(QEventLoop::ExcludeUserInputEvents); }
}

QString TfrmdownloadFarmaci::IndirizzoServizio()
{
    // Empty without a configuration, or when the key is missing or blank after trimming; Esegui
    // then stops with a message.
    if (!Config)
        return QString();
    IniFile ini(Config->NomeFile());
    return ini.readString(QStringLiteral("Impostazioni"), QStringLiteral("ServizioAggiornamentoFarmaci"), QString()).trimmed();
}

void TfrmdownloadFarmaci::Esegui(QWidget *parent)
{
    // The update rebuilds the drug file beside the working one; a server archive has none.
    if (ArchivioSulServer()) {
        MessaggioDialogo(QStringLiteral("L'archivio è sul server: l'aggiornamento dei farmaci si esegue con l'archivio locale "
                                        "e si trasferisce sul server."),
                         mtInformazione, mbOK);
        return;
    }
    const QString servizio = IndirizzoServizio();
    if (servizio.isEmpty()) {
        MessaggioDialogo(QStringLiteral("Il servizio di aggiornamento dei farmaci non è impostato "
                                        "(chiave ServizioAggiornamentoFarmaci delle impostazioni)."),
                         mtAttenzione, mbOK);
        return;
    }
    QString errore;
    // The updates are asked from the package the catalogue was last brought to.
    const std::optional<QString> data =
        CatalogoFarmaci::DataAggiornamento(QSqlDatabase::database(TfrmDatiStile::cnFarmaci, false), &errore);
    if (!LetturaRiuscita(data.has_value(), QStringLiteral("la data dell'archivio dei farmaci"), errore))
        return;
    AggiornamentoFarmaci richiesta(fileFarmaci(), CartellaLavoroFarmaci());
    Farmadati::Catalogo catalogo;
    // The cursor is restored before any message, so an error dialog is not shown under the
    // hourglass.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const bool letto = richiesta.ChiediCatalogo(QUrl(servizio), *data, &catalogo, &errore);
    QApplication::restoreOverrideCursor();
    if (!letto) {
        MessaggioDialogo(errore, mtErrore, mbOK);
        return;
    }
    TfrmdownloadFarmaci f(catalogo, servizio, parent);
    f.exec();
    // After an update the program's own update is looked for, silently.
    if (!f.Esito().isEmpty())
        ControllaAggiornamentoSoftware(parent, true);
}

TfrmdownloadFarmaci::TfrmdownloadFarmaci(const Farmadati::Catalogo &catalogo, const QString &servizio, QWidget *parent)
    : QDialog(parent), m_catalogo(catalogo), m_servizio(servizio)
{
    setObjectName(QStringLiteral("frmdownloadFarmaci"));
    setWindowTitle(QStringLiteral("Aggiornamento Farmaci"));
    auto *layout = new QVBoxLayout(this);
    m_pagine = new QStackedWidget;
    layout->addWidget(m_pagine);

    m_lista = new QListWidget;
    m_lista->setObjectName(QStringLiteral("lbAggiornamenti"));
    // One entry per package, e.g. "Farmaci N.12 del " followed by its date.
    for (const Farmadati::Pacchetto &p : m_catalogo.Pacchetti)
        m_lista->addItem(QStringLiteral("Farmaci N.") + p.Numero + QStringLiteral(" del ") + p.Data);
    // With no packages the list holds a single notice, and the button below reads Chiudi.
    if (m_catalogo.Pacchetti.isEmpty())
        m_lista->addItem(QStringLiteral("Nessun aggiornamento disp."));
    // Page 0 is the package list; page 1 is the progress view that Aggiorna switches to.
    m_pagine->addWidget(m_lista);

    auto *avanzamento = new QWidget;
    auto *v = new QVBoxLayout(avanzamento);
    m_fase = new QLabel;
    m_fase->setObjectName(QStringLiteral("lbFase"));
    m_generale = new QProgressBar;
    m_generale->setObjectName(QStringLiteral("pbGenerale"));
    m_parziale = new QLabel;
    m_parziale->setObjectName(QStringLiteral("lbParziale"));
    m_barraParziale = new QProgressBar;
    m_barraParziale->setObjectName(QStringLiteral("pbParziale"));
    m_stato = new QLabel;
    m_stato->setObjectName(QStringLiteral("lbStato"));
    m_tempo = new QLabel;
    m_fallite = new QPlainTextEdit;
    m_fallite->setObjectName(QStringLiteral("mmRigheFallite"));
    m_fallite->setReadOnly(true);
    for (QWidget *w : std::initializer_list<QWidget *>{m_fase, m_generale, m_parziale, m_barraParziale, m_stato, m_tempo})
        v->addWidget(w);
    v->addWidget(new QLabel(QStringLiteral("Righe non registrate:")));
    v->addWidget(m_fallite, 1);
    m_pagine->addWidget(avanzamento);

    auto *basso = new QHBoxLayout;
    basso->addStretch(1);
    m_aggiorna = new QPushButton(m_catalogo.Pacchetti.isEmpty() ? QStringLiteral("Chiudi") : QStringLiteral("Aggiorna"));
    m_aggiorna->setObjectName(QStringLiteral("btAggiorna"));
    basso->addWidget(m_aggiorna);
    layout->addLayout(basso);
    // One button serves both roles. It closes when there is nothing to apply or an outcome is
    // already set, and otherwise runs the update, so after Aggiorna sets m_esito a second click
    // closes the dialog.
    connect(m_aggiorna, &QPushButton::clicked, this, [this] {
        if (m_catalogo.Pacchetti.isEmpty() || !m_esito.isEmpty())
            accept();
        else
            Aggiorna();
    });
    resize(520, 420);
}

void TfrmdownloadFarmaci::Aggiorna()
{
    // Setting m_esito here too makes the next click close the dialog and lets Esegui go on to the
    // program check.
    if (ArchivioSulServer()) {
        m_esito = QStringLiteral("L'archivio è sul server: l'aggiornamento dei farmaci si esegue con l'archivio locale "
                                 "e si trasferisce sul server.");
        MessaggioDialogo(m_esito, mtInformazione, mbOK);
        return;
    }
    m_pagine->setCurrentIndex(1);
    // Disabled for the whole run; it is enabled again only at the end, as Chiudi.
    m_aggiorna->setEnabled(false);
    AggiornamentoFarmaci aggiornamento(fileFarmaci(), CartellaLavoroFarmaci());
    QElapsedTimer tempo;
    tempo.start();
    aggiornamento.Fase = [this](const QString &t) { m_fase->setText(t); ridisegna(); };
    aggiornamento.Parziale = [this](const QString &t) { m_parziale->setText(t); ridisegna(); };
    aggiornamento.Stato = [this](const QString &t) { m_stato->setText(t); ridisegna(); };
    aggiornamento.Generale = [this](int fatti, int totale) {
        m_generale->setRange(0, totale);
        m_generale->setValue(fatti);
        ridisegna();
    };
    qint64 ultimo = 0;
    aggiornamento.Avanzamento = [&](qint64 fatte, qint64 totale) {
        // The bar moves by the line; the window repaints a few times a second.
        if (fatte != totale && tempo.elapsed() - ultimo < 100)
            return;
        ultimo = tempo.elapsed();
        // QProgressBar takes int, so a total above INT_MAX is clipped for the range; 10000 lines
        // gives the range 0..10000.
        m_barraParziale->setRange(0, int(std::min<qint64>(totale, INT_MAX)));
        m_barraParziale->setValue(int(fatte));
        ridisegna();
    };
    // The failed lines are shown in the window before asking, and the user's answer is returned to
    // Applica.
    aggiornamento.ApplicaComunque = [this](const QStringList &righe, const QString &elenco) {
        m_fallite->setPlainText(righe.join(QLatin1Char('\n')));
        return TfrmRigheNonRegistrate::Chiedi(righe, elenco, this);
    };
    // Download progress drives the remaining-time label from bytes received, the total and the
    // time elapsed since the update began.
    connect(&aggiornamento.Rete, &Scaricatore::Progresso, this, [&](qint64 ricevuti, qint64 totale) {
        m_tempo->setText(TempoRimanente(ricevuti, totale, tempo.elapsed()));
    });
    QString errore;
    const AggiornamentoFarmaci::Esito esito = aggiornamento.Applica(
        m_catalogo, ChiudiPerSostituzione, RiapriDopoSostituzione, &errore);
    // The memo is set from RigheFallite after Applica returns, whatever the confirmation showed
    // before.
    m_fallite->setPlainText(aggiornamento.RigheFallite.join(QLatin1Char('\n')));
    switch (esito) {
    case AggiornamentoFarmaci::Esito::Completato:
    // Having no update to apply is reported with the same text as a completed update.
    case AggiornamentoFarmaci::Esito::NessunAggiornamento:
        m_esito = QStringLiteral("Aggiornamento completato con successo");
        break;
    case AggiornamentoFarmaci::Esito::ErroreDownload:
        m_esito = QStringLiteral("Errore durante il download degli aggiornamenti.");
        break;
    case AggiornamentoFarmaci::Esito::ErroreFormato:
        m_esito = QStringLiteral("Errore nella lettura del formato degli aggiornamenti.");
        break;
    }
    // E.g. 3 failed lines on a completed run add "Righe non registrate: 3 (elencate nella finestra
    // e salvate in ...)"; the file is named only when the run completed. Without failed lines, a
    // run that did not complete gets the error text appended instead.
    if (!aggiornamento.RigheFallite.isEmpty())
        m_esito += QStringLiteral("\nRighe non registrate: %1 (elencate nella finestra%2).")
                       .arg(aggiornamento.RigheFallite.size())
                       .arg(esito == AggiornamentoFarmaci::Esito::Completato
                                ? QStringLiteral(" e salvate in \"%1\"").arg(QDir::toNativeSeparators(
                                      Farmadati::FileRigheNonRegistrate(fileFarmaci())))
                                : QString());
    else if (esito != AggiornamentoFarmaci::Esito::Completato && !errore.isEmpty())
        m_esito += QLatin1Char('\n') + errore;
    // The button now reads Chiudi and, since m_esito is set, closes the dialog when pressed.
    m_aggiorna->setText(QStringLiteral("Chiudi"));
    m_aggiorna->setEnabled(true);
    // Only Completato is shown as information; every other outcome uses the error type.
    MessaggioDialogo(m_esito, esito == AggiornamentoFarmaci::Esito::Completato ? mtInformazione : mtErrore, mbOK);
}
