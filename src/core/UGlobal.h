#pragma once
#include <QString>
#include <QStringList>

class TConfig;
class TGlobalConfig;

// Editions: one program, two editions chosen by the path it was started with.
enum class Edizione { Kestral, Orlanda };

// The path the program was started with (argv[0] made absolute, symlinks kept).
void ImpostaPercorsoEseguibile(const QString &percorso);
QString PercorsoEseguibile();

Edizione EdizioneLavoro();            // read anew at every call
bool EdizioneOrlanda();
QString NomeEdizione();               // "Velmora Kestral" / "Velmora Orlanda"
QString StringaVersione(int versione);
QString StringaVersione();            // of VersioneProgramma

enum TipoUtenteValori { tuAmministratore = 0, tuMedico = 1, tuSegretaria = 2 };

extern int VersioneProgramma;
extern int IDMedicoCorrente;
extern int TipoUtente;
extern bool ChiusuraInCorso;
extern QStringList *ElencoComuni;     // nullptr until built after login
extern TConfig *Config;
extern TGlobalConfig *GlobalConfig;

extern QString CartellaCondivisa;
extern QString CartellaWordProcessor;
extern QString CartellaModuli;

// Program and per-user folders (no trailing "/").
QString CartellaProgramma();          // also makes it the current directory
QString CartellaDatiProgramma();      // the files shipped with the program (build tree or installed)
QString CartellaUtente();
QString CartellaDocumenti();
QString CartellaTemp();
QString CartellaLavoroFarmaci();      // the drug updates' own work folder: each update empties it
QString CartellaSchemiDiscoASL();
QString CartellaMMLocali();
QString CartellaPlugins();
QString CartellaTips();
QString CartellaArchivioVuoto();      // the installation's empty archive

// Folders below the archive folder, built from it at each call.
QString CartellaArchivi();
QString CartellaDocumentiArchivio();
QString CartellaCertificati();
QString CartellaNoteCuf();
QString CartellaImmagini();
QString CartellaFotoAnagrafe();
QString CartellaEsiti();
QString CartellaRefertiTestuali();
QString CartellaElementiMultimediali();
QString CartellaMMImmagini();
QString CartellaMMAudio();
QString CartellaMMVideo();

QString NomeFileImpostazioni();       // "VelmoraKestral.ini" / "VelmoraOrlanda.ini"
QString NomeCartellaArchiviPredefinita();
QString CartellaArchiviPredefinita();

// Creates a folder with its missing parents; on failure answers false and, in errore,
// the message for the user ("Impossibile creare la cartella ...").
bool CreaCartella(const QString &percorso, QString *errore = nullptr);
// The folders created after login (and again after a restore), in their order.
bool CreaCartelleArchivio(QString *errore = nullptr);

// Crash report texts set at start.
QString TitoloRapportoErrori();
extern const char *const TestoRichiestaRapporto;
