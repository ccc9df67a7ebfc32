#pragma once
#include <QSize>
#include <QString>
#include <functional>

// Per-installation settings: CartellaUtente + "/VelmoraKestral.ini" (or
// "VelmoraOrlanda.ini"), section "Impostazioni".
class TConfig
{
public:
    // The archive folder as the settings name it, reachable or not: a missing folder
    // (an unmounted share, a moved disk) is for the start to tell the user about, and
    // is never replaced behind the user's back. Empty in the file: the default folder.
    QString Archivi;
    // A new archive folder chosen while the archive is open: written to the
    // settings file at once, in use from the next start.
    QString ArchiviProssimoAvvio;
    // Where the archive lives: ArchivioLocale (the files in Archivi, the default) or
    // ServerPostgreSQL (the server below; pictures and documents stay in Archivi,
    // a shared folder). No password here: the server's own means authenticate.
    static const QString ArchivioLocale;     // "Archivio locale"
    static const QString ServerPostgreSQL;   // "Server PostgreSQL"
    QString TipoArchivio = ArchivioLocale;
    QString ServerHost;
    int ServerPorta = 5432;
    QString ServerDatabase;
    QString ServerUtente;
    // TLS towards a server on another computer: "verify-full" (the default: encrypted,
    // the certificate checked against the server's name), "require" (encrypted, the
    // certificate not checked) or "disable" (a trusted network only).
    QString ServerTLS = QStringLiteral("verify-full");
    QString FormatoImmagini = QStringLiteral("Jpg");
    int IDUltimoUtente = 0;
    QString StampanteRicettarioPersonale;
    QString StampanteCertificati;
    QString StampanteRicettarioSSN;
    bool StampaTimbroRicettarioSSN = true;
    bool StampaCodiceaBarreFarmaco = true;
    bool StampaCodiceaBarrePrestazioni = true;
    bool StampaSempreASLPaziente = true;
    int StampaAIFARicettarioSSN = 0;
    int StampaConfezioniSSN = 0;
    QString StampanteModuloINPS;
    bool StampaTimbroRicettarioINPS = true;
    QString StampanteModuloINAIL;
    bool StampaTimbroRicettarioINAIL = true;
    int SegnalaScadenzeGiorniPrima = 7;

    // Values that the program once built in; they are settings with the same defaults.
    // A secret left at its default is not written into the settings file.
    static const QString PasswordArchivioPredefinita;
    static const QString PasswordInizialePredefinita;
    static const QString ChiaveCodificaPredefinita;
    QString PasswordArchivio = PasswordArchivioPredefinita;      // clinical database
    QString PasswordIniziale = PasswordInizialePredefinita;      // first administrator
    QString ChiaveCodificaReferti = ChiaveCodificaPredefinita;   // 20 bytes, hex

    // Leggi found the settings file. Without it this is the very first start for this
    // user: the only time the empty archive is installed without asking.
    bool FileTrovato = false;

    QString NomeFile() const;
    // stampante: the system's default printer, what the printer settings start from.
    void Leggi(const QString &stampante = QString());
    bool Salva() const;

    // The size the user gave a form (by its object name), kept in the section
    // "Dimensioni Finestre" as "width,height"; invalid when there is none.
    QSize DimensioneForm(const QString &form) const;
    bool SalvaDimensioneForm(const QString &form, const QSize &dimensione) const;

    // Print layouts (SSN, INPS, INAIL): the layout module installs the loader and saver.
    static QString FileModulo(int tipo);   // empty for an unknown kind
    // A missing or foreign file leaves that layout as it was.
    void CaricaModuli();
    // False when the file could not be written (or the kind is unknown).
    [[nodiscard]] bool SalvaModulo(int tipo);
    static std::function<bool(int tipo, const QString &file)> CaricatoreModulo;
    static std::function<bool(int tipo, const QString &file)> SalvatoreModulo;

    QByteArray ChiaveCodifica() const;     // the 20 key bytes
};

// Archive-wide settings: archive folder + "/VelmoraKestralGlb.ini", section "Fatturazione".
class TGlobalConfig
{
public:
    bool FatturazioneCentralizzata = false;
    QString RagioneSociale;
    QString Indirizzo;
    QString NumeroCivico;
    QString Cap;
    int IDComune = 0;
    QString PIVA;
    QString CF;
    QString Telefono;

    QString NomeFile() const;   // follows the archive folder of the moment
    void Leggi();
    bool Salva() const;
};
