/*
 * Holds the process-wide state the program shares (version, current doctor, user type, closing
 * flag, configuration pointers, shared folder strings) and derives from it every folder and file
 * name the program uses. The edition is decided anew at each call from the executable path
 * recorded by ImpostaPercorsoEseguibile. So the edition name, per-user folders, settings file
 * name, default archive folder and crash report title all follow that path. Archive subfolders are
 * composed at each call from CartellaArchivi, so they follow Config once it is set. Asking for the
 * program folder, directly or through the program-data folders, also changes the current
 * directory.
 */
#include "core/UGlobal.h"

#include "core/UConfig.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLocale>
#include <QStandardPaths>

// Program version as an integer with two implied decimals: StringaVersione turns 140 into "1.40",
// and the crash report title carries that text.
int VersioneProgramma = 140;
int IDMedicoCorrente = 1;
// Starts as the administrator code of TipoUtenteValori until something assigns another type.
int TipoUtente = tuAmministratore;
bool ChiusuraInCorso = false;
// These pointers start null; CartellaArchivi and InstallaArchivioVuotoSeManca test Config for null
// before reading it.
QStringList *ElencoComuni = nullptr;
TConfig *Config = nullptr;
TGlobalConfig *GlobalConfig = nullptr;

// CartellaArchiviPredefinita builds on the shared folder; CreaCartelleArchivio creates
// CartellaModuli along with the derived folders.
QString CartellaCondivisa;
QString CartellaWordProcessor;
QString CartellaModuli;

const char *const TestoRichiestaRapporto =
    "La preghiamo di riportare le procedure necessarie e riprodurre l'errore. Grazie. ";

namespace {
// Filled only by ImpostaPercorsoEseguibile; while it is empty, PercorsoEseguibile falls back to
// Qt's application path.
QString percorsoEseguibile;

QString senzaBarraFinale(QString p)
{
    // Stops at one character so a root "/" survives: "/opt/velmora/" becomes "/opt/velmora", while
    // "/" stays "/".
    while (p.size() > 1 && p.endsWith(QLatin1Char('/')))
        p.chop(1);
    return p;
}
}

void ImpostaPercorsoEseguibile(const QString &percorso)
{
    // A bare name was found by the shell on PATH, not in the current directory.
    const QString trovato = percorso.contains(QLatin1Char('/')) ? QString() : QStandardPaths::findExecutable(percorso);
    // Absolute, but symlinks are not resolved: the link's name picks the edition.
    percorsoEseguibile = QDir::cleanPath(QDir::current().absoluteFilePath(trovato.isEmpty() ? percorso : trovato));
}

QString PercorsoEseguibile()
{
    // With no recorded path and no QCoreApplication instance yet, the empty recorded value is
    // returned, and every edition test then answers Kestral.
    if (percorsoEseguibile.isEmpty() && QCoreApplication::instance())
        return QCoreApplication::applicationFilePath();
    return percorsoEseguibile;
}

Edizione EdizioneLavoro()
{
    // The whole path is upper-cased and searched, folders included: "/opt/orlanda/bin/velmora" and
    // "/usr/bin/VelmoraOrlanda" both give Orlanda, and any other path gives Kestral.
    return PercorsoEseguibile().toUpper().contains(QLatin1String("ORLANDA")) ? Edizione::Orlanda
                                                                            : Edizione::Kestral;
}

bool EdizioneOrlanda() { return EdizioneLavoro() == Edizione::Orlanda; }

QString NomeEdizione()
{
    return EdizioneOrlanda() ? QStringLiteral("Velmora Orlanda") : QStringLiteral("Velmora Kestral");
}

QString StringaVersione(int versione)
{
    // Two decimals of the version divided by 100: 140 gives "1.40". When the text holds "00", the
    // character at index 3 is dropped, so 200 gives "2.00" and then "2.0".
    QString testo = QString::number(versione / 100.0, 'f', 2);
    if (testo.contains(QLatin1String("00")))
        testo.remove(3, 1);
    return testo;
}

QString StringaVersione() { return StringaVersione(VersioneProgramma); }

QString CartellaProgramma()
{
    const QString cartella = senzaBarraFinale(QFileInfo(PercorsoEseguibile()).absolutePath());
    // Every call makes the program folder the process's current directory, so relative paths
    // resolved afterwards point there; CartellaDatiProgramma and every folder built on it call
    // this too.
    QDir::setCurrent(cartella);
    return cartella;
}

QString CartellaUtente()
{
    // One per-user folder per edition under the platform's generic configuration location, ending
    // in "/Velmora/Velmora Kestral" or "/Velmora/Velmora Orlanda".
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation)
           + QStringLiteral("/Velmora/") + NomeEdizione();
}

QString CartellaDocumenti()
{
    return QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation)
           + QStringLiteral("/Velmora/") + NomeEdizione();
}

QString CartellaTemp() { return CartellaDocumenti() + QStringLiteral("/Temp"); }
// Not Temp itself: the filled certificates wait there for the word processor.
QString CartellaLavoroFarmaci() { return CartellaTemp() + QStringLiteral("/Aggiornamento Farmaci"); }
QString CartellaSchemiDiscoASL() { return CartellaDocumenti() + QStringLiteral("/Schemi Disco ASL"); }
QString CartellaDatiProgramma()
{
    // Installed, the program sits in <prefix>/bin and its files in <prefix>/share/velmora;
    // in the build tree they are beside it.
    const QString programma = CartellaProgramma();
    const QString installata = QDir::cleanPath(programma + QLatin1String("/" VELMORA_DATI_DA_PROGRAMMA));
    // Falls back to the program folder itself when the installed data folder is not a directory.
    return QFileInfo(installata).isDir() ? installata : programma;
}

QString CartellaMMLocali() { return CartellaDatiProgramma() + QStringLiteral("/MMLocali"); }
QString CartellaPlugins() { return CartellaDatiProgramma() + QStringLiteral("/Plug-ins"); }
QString CartellaTips() { return CartellaDatiProgramma() + QStringLiteral("/Tips Data"); }

QString CartellaArchivioVuoto()
{
    // A non-empty VELMORA_ARCHIVIO_VUOTO environment variable replaces the installed folder; it is
    // taken as given, without checking that it exists.
    const QByteArray env = qgetenv("VELMORA_ARCHIVIO_VUOTO");
    if (!env.isEmpty())
        return QString::fromLocal8Bit(env);
    return CartellaDatiProgramma() + QStringLiteral("/Archivio Vuoto");
}

// Until Config is set, the archive folders derive from the default folder under CartellaCondivisa;
// afterwards they come from Config->Archivi, read again at each call.
QString CartellaArchivi() { return Config ? Config->Archivi : CartellaArchiviPredefinita(); }
QString CartellaDocumentiArchivio() { return CartellaArchivi() + QStringLiteral("/Documenti"); }
QString CartellaCertificati() { return CartellaDocumentiArchivio() + QStringLiteral("/Certificati e Documenti Vari"); }
QString CartellaNoteCuf() { return CartellaDocumentiArchivio() + QStringLiteral("/Note Cuf"); }
QString CartellaImmagini() { return CartellaArchivi() + QStringLiteral("/Immagini"); }
QString CartellaFotoAnagrafe() { return CartellaImmagini() + QStringLiteral("/Foto Anagrafe"); }
QString CartellaEsiti() { return CartellaArchivi() + QStringLiteral("/Esiti"); }
QString CartellaRefertiTestuali() { return CartellaEsiti() + QStringLiteral("/Referti Testuali"); }
QString CartellaElementiMultimediali() { return CartellaEsiti() + QStringLiteral("/Elementi Multimediali"); }
QString CartellaMMImmagini() { return CartellaElementiMultimediali() + QStringLiteral("/Immagini"); }
QString CartellaMMAudio() { return CartellaElementiMultimediali() + QStringLiteral("/Audio"); }
QString CartellaMMVideo() { return CartellaElementiMultimediali() + QStringLiteral("/Video"); }

QString NomeFileImpostazioni()
{
    return EdizioneOrlanda() ? QStringLiteral("VelmoraOrlanda.ini") : QStringLiteral("VelmoraKestral.ini");
}

QString NomeCartellaArchiviPredefinita()
{
    return EdizioneOrlanda() ? QStringLiteral("Archivi Velmora Orlanda") : QStringLiteral("Archivi Velmora Kestral");
}

QString CartellaArchiviPredefinita() { return CartellaCondivisa + QLatin1Char('/') + NomeCartellaArchiviPredefinita(); }

bool CreaCartella(const QString &percorso, QString *errore)
{
    // An existing folder answers true without touching errore; mkpath also creates any missing
    // parents.
    if (QFileInfo(percorso).isDir())
        return true;
    if (QDir().mkpath(percorso))
        return true;
    if (errore)
        *errore = QStringLiteral("Impossibile creare la cartella \"%1\".").arg(QDir::toNativeSeparators(percorso));
    return false;
}

bool CreaCartelleArchivio(QString *errore)
{
    // CartellaModuli is the global string, not a derived path; all the others are recomputed here,
    // so they follow the edition and the current Config.
    const QString cartelle[] = {CartellaUtente(),    CartellaDocumenti(),  CartellaEsiti(),
                                CartellaRefertiTestuali(), CartellaElementiMultimediali(),
                                CartellaMMImmagini(), CartellaMMAudio(),    CartellaMMVideo(),
                                CartellaImmagini(),  CartellaTemp(),       CartellaModuli,
                                CartellaFotoAnagrafe()};
    // Stops at the first folder that cannot be created; the folders made before it stay.
    for (const QString &c : cartelle)
        if (!CreaCartella(c, errore))
            return false;
    return true;
}

QString TitoloRapportoErrori()
{
    // With VersioneProgramma 140 on Kestral, this gives "Bug Report Velmora Kestral 1.40".
    return (EdizioneOrlanda() ? QStringLiteral("Bug Report Velmora Orlanda ")
                              : QStringLiteral("Bug Report Velmora Kestral "))
           + StringaVersione();
}

