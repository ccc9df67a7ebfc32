/*
 * Reads and writes the two settings files through IniFile. TConfig uses the per-user file, and
 * TGlobalConfig the file in the archive folder. Leggi fills each field from its key, falling back
 * to the field's default and forcing a few choices to known values. Salva writes the fields back
 * and then narrows the file's permissions, returning false if either step fails. Window sizes
 * share the per-user file, so SalvaDimensioneForm reloads it before writing one key. Print layouts
 * go only through two static callbacks, which stay empty until the layout module installs them.
 */
#include "core/UConfig.h"

#include "core/IniFile.h"
#include "core/Riservatezza.h"
#include "core/UGlobal.h"

#include <QDir>
#include <QFileInfo>

namespace {
// Impostazioni and Dimensioni Finestre live in the per-user file, and Fatturazione in the
// archive-wide one.
const QString sezioneImpostazioni = QStringLiteral("Impostazioni");
const QString sezioneFatturazione = QStringLiteral("Fatturazione");
const QString sezioneDimensioni = QStringLiteral("Dimensioni Finestre");

}

// Leggi compares the file's text with ServerPostgreSQL ignoring case.
const QString TConfig::ArchivioLocale = QStringLiteral("Archivio locale");
const QString TConfig::ServerPostgreSQL = QStringLiteral("Server PostgreSQL");
// Salva compares each secret with these defaults to keep a default value out of the file.
// ChiaveCodifica falls back to the last one.
const QString TConfig::PasswordArchivioPredefinita = QStringLiteral("pelicanto");
const QString TConfig::PasswordInizialePredefinita = QStringLiteral("tulipano");
const QString TConfig::ChiaveCodificaPredefinita = QStringLiteral("5672656C6F7261204B65737472616C2052656674");

// Both are empty until assigned. CaricaModuli and SalvaModulo check that before calling.
std::function<bool(int, const QString &)> TConfig::CaricatoreModulo;
std::function<bool(int, const QString &)> TConfig::SalvatoreModulo;

QString TConfig::NomeFile() const { return CartellaUtente() + QLatin1Char('/') + NomeFileImpostazioni(); }

void TConfig::Leggi(const QString &stampante)
{
    // Tested on its own: the reads below give defaults whether or not the file exists.
    FileTrovato = QFileInfo::exists(NomeFile());
    IniFile ini(NomeFile());
    const QString &s = sezioneImpostazioni;
    Archivi = ini.readString(s, QStringLiteral("Archivi"), QString());
    TipoArchivio = ini.readString(s, QStringLiteral("TipoArchivio"), ArchivioLocale);
    // Any other value becomes the local archive. A match in another letter case is kept as
    // written.
    if (TipoArchivio.compare(ServerPostgreSQL, Qt::CaseInsensitive) != 0)
        TipoArchivio = ArchivioLocale;
    ServerHost = ini.readString(s, QStringLiteral("ServerHost"), QString());
    ServerPorta = ini.readInteger(s, QStringLiteral("ServerPorta"), 5432);
    ServerDatabase = ini.readString(s, QStringLiteral("ServerDatabase"), QString());
    ServerUtente = ini.readString(s, QStringLiteral("ServerUtente"), QString());
    // Trimmed and lower-cased first, so " Require " is accepted. Any unknown value gets
    // "verify-full".
    ServerTLS = ini.readString(s, QStringLiteral("ServerTLS"), QStringLiteral("verify-full")).trimmed().toLower();
    if (ServerTLS != QLatin1String("require") && ServerTLS != QLatin1String("disable"))
        ServerTLS = QStringLiteral("verify-full");
    FormatoImmagini = ini.readString(s, QStringLiteral("FormatoImmagini"), QStringLiteral("Jpg"));
    IDUltimoUtente = ini.readInteger(s, QStringLiteral("IDUltimoUtente"), 0);
    // Each printer with no saved choice starts from stampante, which is empty by default.
    StampanteRicettarioPersonale = ini.readString(s, QStringLiteral("StampanteRicettarioPersonale"), stampante);
    StampanteCertificati = ini.readString(s, QStringLiteral("StampanteCertificati"), stampante);
    StampanteRicettarioSSN = ini.readString(s, QStringLiteral("StampanteRicettarioSSN"), stampante);
    StampaTimbroRicettarioSSN = ini.readBool(s, QStringLiteral("StampaTimbroRicettarioSSN"), true);
    StampaCodiceaBarreFarmaco = ini.readBool(s, QStringLiteral("StampaCodiceaBarreFarmaco"), true);
    StampaCodiceaBarrePrestazioni = ini.readBool(s, QStringLiteral("StampaCodiceaBarrePrestazioni"), true);
    StampaSempreASLPaziente = ini.readBool(s, QStringLiteral("StampaSempreASLPaziente"), true);
    StampaAIFARicettarioSSN = ini.readInteger(s, QStringLiteral("StampaAIFARicettarioSSN"), 0);
    StampaConfezioniSSN = ini.readInteger(s, QStringLiteral("StampaConfezioniSSN"), 0);
    StampanteModuloINPS = ini.readString(s, QStringLiteral("StampanteModuloINPS"), stampante);
    StampaTimbroRicettarioINPS = ini.readBool(s, QStringLiteral("StampaTimbroRicettarioINPS"), true);
    StampanteModuloINAIL = ini.readString(s, QStringLiteral("StampanteModuloINAIL"), stampante);
    StampaTimbroRicettarioINAIL = ini.readBool(s, QStringLiteral("StampaTimbroRicettarioINAIL"), true);
    SegnalaScadenzeGiorniPrima = ini.readInteger(s, QStringLiteral("SegnalaScadenzeGiorniPrima"), 7);
    PasswordArchivio = ini.readString(s, QStringLiteral("PasswordArchivio"), PasswordArchivioPredefinita);
    PasswordIniziale = ini.readString(s, QStringLiteral("PasswordIniziale"), PasswordInizialePredefinita);
    ChiaveCodificaReferti = ini.readString(s, QStringLiteral("ChiaveCodificaReferti"), ChiaveCodificaPredefinita);

    // A blank setting selects CartellaArchiviPredefinita(). A non-empty path is kept even when it
    // does not exist.
    if (Archivi.trimmed().isEmpty())
        Archivi = CartellaArchiviPredefinita();
}

bool TConfig::Salva() const
{
    IniFile ini(NomeFile());
    const QString &s = sezioneImpostazioni;
    // A folder chosen in this session goes to the file for the next start, while Archivi, still in
    // use, stays unchanged in memory.
    ini.writeString(s, QStringLiteral("Archivi"), ArchiviProssimoAvvio.isEmpty() ? Archivi : ArchiviProssimoAvvio);
    ini.writeString(s, QStringLiteral("TipoArchivio"), TipoArchivio);
    ini.writeString(s, QStringLiteral("ServerHost"), ServerHost);
    ini.writeInteger(s, QStringLiteral("ServerPorta"), ServerPorta);
    ini.writeString(s, QStringLiteral("ServerDatabase"), ServerDatabase);
    ini.writeString(s, QStringLiteral("ServerUtente"), ServerUtente);
    ini.writeString(s, QStringLiteral("ServerTLS"), ServerTLS);
    ini.writeString(s, QStringLiteral("FormatoImmagini"), FormatoImmagini);
    ini.writeInteger(s, QStringLiteral("IDUltimoUtente"), IDUltimoUtente);
    ini.writeString(s, QStringLiteral("StampanteRicettarioPersonale"), StampanteRicettarioPersonale);
    ini.writeString(s, QStringLiteral("StampanteCertificati"), StampanteCertificati);
    ini.writeString(s, QStringLiteral("StampanteRicettarioSSN"), StampanteRicettarioSSN);
    ini.writeBool(s, QStringLiteral("StampaTimbroRicettarioSSN"), StampaTimbroRicettarioSSN);
    ini.writeBool(s, QStringLiteral("StampaCodiceaBarreFarmaco"), StampaCodiceaBarreFarmaco);
    ini.writeBool(s, QStringLiteral("StampaCodiceaBarrePrestazioni"), StampaCodiceaBarrePrestazioni);
    ini.writeBool(s, QStringLiteral("StampaSempreASLPaziente"), StampaSempreASLPaziente);
    ini.writeInteger(s, QStringLiteral("StampaAIFARicettarioSSN"), StampaAIFARicettarioSSN);
    ini.writeInteger(s, QStringLiteral("StampaConfezioniSSN"), StampaConfezioniSSN);
    ini.writeString(s, QStringLiteral("StampanteModuloINPS"), StampanteModuloINPS);
    ini.writeBool(s, QStringLiteral("StampaTimbroRicettarioINPS"), StampaTimbroRicettarioINPS);
    ini.writeString(s, QStringLiteral("StampanteModuloINAIL"), StampanteModuloINAIL);
    ini.writeBool(s, QStringLiteral("StampaTimbroRicettarioINAIL"), StampaTimbroRicettarioINAIL);
    ini.writeInteger(s, QStringLiteral("SegnalaScadenzeGiorniPrima"), SegnalaScadenzeGiorniPrima);
    // A secret at its built-in default stays out of the file (an older file that holds
    // it loses it): only a value the practice chose is written.
    auto segreto = [&ini, &s](const QString &chiave, const QString &valore, const QString &predefinito) {
        // Deleting the key also clears a default value that an earlier file still holds.
        if (valore == predefinito)
            ini.deleteKey(s, chiave);
        else
            ini.writeString(s, chiave, valore);
    };
    segreto(QStringLiteral("PasswordArchivio"), PasswordArchivio, PasswordArchivioPredefinita);
    segreto(QStringLiteral("PasswordIniziale"), PasswordIniziale, PasswordInizialePredefinita);
    segreto(QStringLiteral("ChiaveCodificaReferti"), ChiaveCodificaReferti, ChiaveCodificaPredefinita);
    // The folder is created first so the save can succeed on a first start. RendiRiservato runs
    // only after a successful save.
    QDir().mkpath(QFileInfo(NomeFile()).absolutePath());
    return ini.save() && RendiRiservato(NomeFile());
}

QSize TConfig::DimensioneForm(const QString &form) const
{
    const QStringList valori = IniFile(NomeFile()).readString(sezioneDimensioni, form).split(QLatin1Char(','));
    bool larghezza = false, altezza = false;
    // Exactly two comma-separated integers are needed: "800,600" gives 800x600. "800", "a,600" or
    // "0,600" (an empty size) give an invalid QSize.
    const QSize dimensione = valori.size() == 2 ? QSize(valori[0].trimmed().toInt(&larghezza), valori[1].trimmed().toInt(&altezza))
                                                : QSize();
    return larghezza && altezza && !form.isEmpty() && !dimensione.isEmpty() ? dimensione : QSize();
}

bool TConfig::SalvaDimensioneForm(const QString &form, const QSize &dimensione) const
{
    // Empty names and sizes are refused, so DimensioneForm never reads one back.
    if (form.isEmpty() || dimensione.isEmpty())
        return false;
    // The file is shared with the other settings: read afresh, so they are kept.
    IniFile ini(NomeFile());
    ini.writeString(sezioneDimensioni, form, QStringLiteral("%1,%2").arg(dimensione.width()).arg(dimensione.height()));
    QDir().mkpath(QFileInfo(NomeFile()).absolutePath());
    return ini.save() && RendiRiservato(NomeFile());
}

QString TConfig::FileModulo(int tipo)
{
    // Kinds 0 to 2 are the SSN, INPS and INAIL layouts, the same range CaricaModuli loops over.
    switch (tipo) {
    case 0: return CartellaModuli + QStringLiteral("/RicettarioSSN.Scm");
    case 1: return CartellaModuli + QStringLiteral("/ModuloINPS.Scm");
    case 2: return CartellaModuli + QStringLiteral("/ModuloINAIL.Scm");
    default: return {};
    }
}

void TConfig::CaricaModuli()
{
    if (!CaricatoreModulo)
        return;
    for (int tipo = 0; tipo < 3; ++tipo)
        CaricatoreModulo(tipo, FileModulo(tipo));
}

bool TConfig::SalvaModulo(int tipo)
{
    const QString file = FileModulo(tipo);
    // The order keeps an empty SalvatoreModulo from being called, which would throw
    // std::bad_function_call.
    return !file.isEmpty() && SalvatoreModulo && SalvatoreModulo(tipo, file);
}

QByteArray TConfig::ChiaveCodifica() const
{
    QByteArray chiave = QByteArray::fromHex(ChiaveCodificaReferti.toLatin1());
    // A setting that does not decode to exactly 20 bytes (40 hex digits) is replaced by the
    // built-in key.
    if (chiave.size() != 20)
        chiave = QByteArray::fromHex(ChiaveCodificaPredefinita.toLatin1());
    return chiave;
}

// Follows CartellaArchivi() at each call, so changing the archive folder changes this file.
QString TGlobalConfig::NomeFile() const { return CartellaArchivi() + QStringLiteral("/VelmoraKestralGlb.ini"); }

void TGlobalConfig::Leggi()
{
    IniFile ini(NomeFile());
    const QString &s = sezioneFatturazione;
    // Missing keys give false, empty texts and 0.
    FatturazioneCentralizzata = ini.readBool(s, QStringLiteral("FatturazioneCentralizzata"), false);
    RagioneSociale = ini.readString(s, QStringLiteral("RagioneSociale"));
    Indirizzo = ini.readString(s, QStringLiteral("Indirizzo"));
    NumeroCivico = ini.readString(s, QStringLiteral("NumeroCivico"));
    Cap = ini.readString(s, QStringLiteral("Cap"));
    IDComune = ini.readInteger(s, QStringLiteral("IDComune"), 0);
    PIVA = ini.readString(s, QStringLiteral("PIVA"));
    CF = ini.readString(s, QStringLiteral("CF"));
    Telefono = ini.readString(s, QStringLiteral("Telefono"));
}

bool TGlobalConfig::Salva() const
{
    IniFile ini(NomeFile());
    const QString &s = sezioneFatturazione;
    ini.writeBool(s, QStringLiteral("FatturazioneCentralizzata"), FatturazioneCentralizzata);
    ini.writeString(s, QStringLiteral("RagioneSociale"), RagioneSociale);
    ini.writeString(s, QStringLiteral("Indirizzo"), Indirizzo);
    ini.writeString(s, QStringLiteral("NumeroCivico"), NumeroCivico);
    ini.writeString(s, QStringLiteral("Cap"), Cap);
    ini.writeInteger(s, QStringLiteral("IDComune"), IDComune);
    ini.writeString(s, QStringLiteral("PIVA"), PIVA);
    ini.writeString(s, QStringLiteral("CF"), CF);
    ini.writeString(s, QStringLiteral("Telefono"), Telefono);
    // False when the file could not be saved or its permissions could not be changed.
    return ini.save() && RendiRiservato(NomeFile());
}
