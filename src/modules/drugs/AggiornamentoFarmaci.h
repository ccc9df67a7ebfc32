#pragma once
#include "data/ImportaFarmadati.h"

#include <QElapsedTimer>
#include <QObject>
#include <QString>
#include <QUrl>

#include <functional>

class QNetworkAccessManager;
class QNetworkReply;

// Downloads of the drug updates without widgets: one GET at a time, over HTTPS (plain HTTP
// only to this computer, for the tests), the HTTP status checked, an inactivity
// timeout restarted at every block, the partial file deleted on any failure.
class Scaricatore : public QObject
{
    Q_OBJECT
public:
    enum class Esito { Riuscito, Errore, Scaduto, Annullato };
    explicit Scaricatore(QObject *parent = nullptr);

    int TimeoutInattivita = 30000;   // ms without a block
    Esito Scarica(const QUrl &url, const QString &file, QString *errore = nullptr);
    Esito Leggi(const QUrl &url, QByteArray *contenuto, QString *errore = nullptr);
    void Annulla();

    // Only https, or http to this computer.
    static bool IndirizzoAmmesso(const QUrl &url);

signals:
    void Progresso(qint64 ricevuti, qint64 totale);

private:
    Esito esegui(const QUrl &url, const std::function<bool(const QByteArray &)> &scrivi, QString *errore);
    QNetworkAccessManager *m_rete;
    QNetworkReply *m_risposta = nullptr;
    bool m_annullato = false;
};

// "Tempo Rimanente : " + the time left at the rate so far, in the long time format;
// empty while nothing has arrived or no time has passed.
QString TempoRimanente(qint64 ricevuti, qint64 totale, qint64 millisecondi);

// The program update check (nothing downloaded is ever run). The
// version of a package file: the three characters before its first "." with a "."
// after the first ("Setup205.exe" -> "2.05"); "2.00" reads "2.0" as in the Part.
QString VersionePacchetto(const QString &nomeFile);
QString VersioneInstallata(int versioneProgramma);
// True when the package's version sorts after the installed one.
bool VersionePiuRecente(const QString &installata, const QString &pacchetto);

// The one swap of the drug catalogue: the checked copy takes the working catalogue's
// place while the program's connections are closed (chiudi); they are opened again
// (apri) whatever happened, and a failed reopening is a failure.
bool SostituisciCatalogo(Farmadati::Ricostruzione &copia, const std::function<void()> &chiudi, const std::function<bool()> &apri,
                         QString *errore);

// The incremental update (TfrmdownloadFarmaci) without its window.
class AggiornamentoFarmaci : public QObject
{
    Q_OBJECT
public:
    enum class Esito { Completato, NessunAggiornamento, ErroreDownload, ErroreFormato };
    AggiornamentoFarmaci(const QString &fileFarmaci, const QString &cartellaLavoro, QObject *parent = nullptr);

    // The service answers the catalogue of the packages newer than the date.
    bool ChiediCatalogo(const QUrl &servizio, const QString &dataUltimo, Farmadati::Catalogo *catalogo, QString *errore);
    // Downloads and applies the packages into a copy of the drug database, which
    // takes the place of the working one only when every package applied and the copy
    // checked sound; chiudi/apri close and open the program's connections around the
    // swap.
    Esito Applica(const Farmadati::Catalogo &catalogo, const std::function<void()> &chiudi,
                  const std::function<bool()> &apri, QString *errore);

    // The complete drug data (TfrmDownloadFarmaciCompleto): a zip of the supplier's
    // record files, never a program to run. Every recognised file is imported whole
    // (each table emptied once, before its first file) into a copy that replaces the
    // working database only when the counts the package declares (its "AggCk" files)
    // and the rows of every emptied table match, and the copy checked sound.
    bool ApplicaCompleto(const QString &zip, const std::function<void()> &chiudi, const std::function<bool()> &apri,
                         QString *errore);

    Scaricatore Rete;
    QStringList RigheFallite;
    // Lines that could not be stored stop an update, unless the user, shown them and
    // the file they will be kept in, answers true: the rest is then applied and the
    // list saved beside the catalogue (FileRigheNonRegistrate).
    std::function<bool(const QStringList &righe, const QString &fileElenco)> ApplicaComunque;
    // What the window shows.
    std::function<void(const QString &)> Fase, Parziale, Stato;
    std::function<void(int, int)> Generale;
    std::function<void(qint64, qint64)> Avanzamento;

private:
    bool accettaRigheFallite(const QString &titolo, qint64 *dimensioneElenco, QString *errore);
    QString m_file, m_lavoro;
};
