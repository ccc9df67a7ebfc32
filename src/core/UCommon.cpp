/*
 * Shared helpers for ages and dates, euro amounts, texts, file masks, report scrambling and folder
 * checks. Each is a free function, and none keeps state of its own. Dates move between QDate, the
 * typed "dd/mm/yyyy" mask and the stored ISO texts. Money is held as integer ten-thousandths of a
 * euro and is turned into Italian writing or parsed from it. The scrambled copies share one byte
 * loop, run forward or backward, so CopiaFileDecodificato with the same key undoes
 * CopiaFileCodificato.
 */
#include "core/UCommon.h"

#include "core/UConfig.h"
#include "core/UGlobal.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace {
// True only for a non-empty text of ASCII digits. Other Unicode digits are refused, and the empty
// check lets callers reject blank parts of a date or an amount.
bool soloCifre(const QString &testo)
{
    for (QChar c : testo)
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    return !testo.isEmpty();
}
}

// ---- Ages and dates ----

int EtaInAnni(const QDate &nascita, const QDate &riferimento)
{
    // An invalid date on either side gives 0.
    if (!nascita.isValid() || !riferimento.isValid())
        return 0;
    int anni = riferimento.year() - nascita.year();
    // One year less while the birthday has not yet come in the reference year: born 20/05/1990, on
    // 19/05/2023 this gives 33 - 1 = 32.
    if (riferimento.month() < nascita.month()
        || (riferimento.month() == nascita.month() && riferimento.day() < nascita.day()))
        --anni;
    return anni;
}

int MesiDifferenza(const QDate &nascita, const QDate &riferimento)
{
    const int mesi = riferimento.month() - nascita.month();
    return mesi < 0 ? mesi + 12 : mesi;
}

void AnniEMesi(const QDate &nascita, const QDate &riferimento, int &anni, int &mesi)
{
    anni = EtaInAnni(nascita, riferimento);
    mesi = MesiDifferenza(nascita, riferimento);
    if (mesi > 11) {
        ++anni;
        mesi -= 12;
    }
}

QString TestoEta(const QDate &nascita, const QDate &riferimento)
{
    int anni = 0, mesi = 0;
    AnniEMesi(nascita, riferimento, anni, mesi);
    return QString::number(anni) + QStringLiteral(" anni e ") + QString::number(mesi) + QStringLiteral(" mesi");
}

int DifferenzaAnni(const QDate &da, const QDate &a) { return a.year() - da.year(); }

QString DataSQL(const QDate &data)
{
    // Month first, then day, with no zero padding: 5 March 2021 gives "#3/5/2021#".
    return QStringLiteral("#%1/%2/%3#").arg(data.month()).arg(data.day()).arg(data.year());
}

QString FormattaData(const QDate &data)
{
    return data.isValid() ? data.toString(QStringLiteral("dd/MM/yyyy")) : QString();
}

QDate LeggiData(const QString &testo)
{
    // The mask's blanks may sit inside a part ("1 /02/2020"); the year needs four digits.
    const QStringList parti = RimuoviSpazi(testo).split(QLatin1Char('/'));
    // Day and month take at most two digits and the year exactly four. A cleared mask becomes
    // "//", whose empty parts fail soloCifre. A well-formed but impossible date such as 31/02/2020
    // passes here, and QDate makes it invalid.
    if (parti.size() != 3 || parti[0].size() > 2 || parti[1].size() > 2 || parti[2].size() != 4
        || !soloCifre(parti[0]) || !soloCifre(parti[1]) || !soloCifre(parti[2]))
        return {};
    return QDate(parti[2].toInt(), parti[1].toInt(), parti[0].toInt());
}

bool MascheraDataVuota(const QString &testo) { return RimuoviSpazi(testo) == QLatin1String("//"); }

bool DataValida(const QString &testo) { return MascheraDataVuota(testo) || LeggiData(testo).isValid(); }

QString DataISO(const QDate &data)
{
    return data.isValid() ? data.toString(QStringLiteral("yyyy-MM-dd")) : QString();
}

QDate DaISO(const QString &testo)
{
    // A date column read back as a date-time still gives its date.
    return QDate::fromString(testo.left(10), QStringLiteral("yyyy-MM-dd"));
}

QString DataOraISO(const QDateTime &istante)
{
    return istante.isValid() ? istante.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")) : QString();
}

QDateTime DaDataOraISO(const QString &testo)
{
    // A value stored as a bare date ("2021-03-05") fails the full pattern and becomes midnight of
    // that day. Any other text that fails the pattern stays invalid.
    QDateTime istante = QDateTime::fromString(testo, QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    if (!istante.isValid()) {
        const QDate data = DaISO(testo);
        if (data.isValid() && testo.size() == 10)
            istante = data.startOfDay();
    }
    return istante;
}

// ---- Money ----

QString FormattaEuro(qint64 decimillesimi)
{
    const bool negativo = decimillesimi < 0;
    // The magnitude is taken in unsigned arithmetic, so even the most negative qint64 gets its
    // right value without signed overflow.
    const quint64 assoluto = negativo ? 0 - quint64(decimillesimi) : quint64(decimillesimi);
    // Worked example: 12345050 gives (12345050 + 50) / 100 = 123451 cents, printed "1.234,51".
    const quint64 centesimi = (assoluto + 50) / 100;   // half a cent goes up
    QString interi = QString::number(centesimi / 100);
    // Dots go in from the right, so earlier insert points do not shift: "1234567" gets a dot at 4,
    // then at 1, giving "1.234.567".
    for (int i = interi.size() - 3; i > 0; i -= 3)
        interi.insert(i, QLatin1Char('.'));
    const QString testo = interi + QLatin1Char(',') + QStringLiteral("%1").arg(centesimi % 100, 2, 10, QLatin1Char('0'));
    // A negative amount that rounds to 0 cents, such as -40, prints "0,00" with no minus sign.
    return negativo && centesimi ? QLatin1Char('-') + testo : testo;
}

qint64 LeggiEuro(const QString &testo, bool *ok)
{
    // ok is cleared first, so every early return below reports failure together with 0.
    if (ok)
        *ok = false;
    QString t = testo;
    // The euro sign, spaces and non-breaking spaces are dropped anywhere in the text, so "€ 1
    // 234,50" reads as "1234,50".
    t.remove(QChar(0x20AC)).remove(QLatin1Char(' ')).remove(QChar(0xA0));
    bool negativo = false;
    if (t.startsWith(QLatin1Char('-')) || t.startsWith(QLatin1Char('+'))) {
        negativo = t.startsWith(QLatin1Char('-'));
        t.remove(0, 1);
    }
    QString interi = t, decimali;
    const int virgola = t.indexOf(QLatin1Char(','));
    if (virgola >= 0) {
        // Italian writing: "," for decimals, "." between thousands.
        interi = t.left(virgola).remove(QLatin1Char('.'));
        decimali = t.mid(virgola + 1);
    } else if (t.contains(QLatin1Char('.'))) {
        // Without a comma, dots are thousands only when every group after them has three digits.
        const QStringList gruppi = t.split(QLatin1Char('.'));
        bool migliaia = true;
        for (int i = 1; i < gruppi.size(); ++i)
            migliaia = migliaia && gruppi[i].size() == 3;
        // With only groups of three, "1.234" is 1234 euros. Otherwise a single dot is a decimal
        // point, so "12.5" is 12 euros 50. Two or more irregular dots, as in "1.2.3", are refused.
        if (migliaia) {
            interi = gruppi.join(QString());
        } else if (gruppi.size() == 2) {
            interi = gruppi[0];
            decimali = gruppi[1];
        } else {
            return 0;
        }
    }
    // A sign alone, with no digits, is refused.
    if (interi.isEmpty() && decimali.isEmpty())
        return 0;
    // Fourteen whole digits at most keep the product below qint64's limit: 99999999999999 * 10000
    // is about 1e18, under 9.2e18.
    if (decimali.size() > 4 || interi.size() > 14 || (!interi.isEmpty() && !soloCifre(interi))
        || (!decimali.isEmpty() && !soloCifre(decimali)))
        return 0;
    // Decimals are padded on the right to four digits, so "1234,5" is 1234 * 10000 + 5000 =
    // 12345000. An empty whole part, as in ",5", counts as 0.
    const qint64 valore = interi.toLongLong() * 10000 + decimali.leftJustified(4, QLatin1Char('0')).toLongLong();
    if (ok)
        *ok = true;
    return negativo ? -valore : valore;
}

// ---- Texts ----

QString ZeriIniziali(int numero, int larghezza)
{
    return QString::number(numero).rightJustified(larghezza, QLatin1Char('0'));
}

QString RimuoviSpazi(const QString &testo)
{
    QString t = testo;
    return t.remove(QLatin1Char(' '));
}

bool TestoNumerico(const QString &testo)
{
    // An empty text counts as numeric, and any number of dots is accepted.
    for (QChar c : testo)
        if (c != QLatin1Char('.') && (c < QLatin1Char('0') || c > QLatin1Char('9')))
            return false;
    return true;
}

namespace {
// Positions outside the text count as boundaries, so a match at the start or the end of testo is a
// whole word.
bool caratterediParola(const QString &testo, int i)
{
    if (i < 0 || i >= testo.size())
        return false;
    const QChar c = testo.at(i);
    return c.isLetterOrNumber() || c == QLatin1Char('_');
}
}

void SostituisciParola(const QString &vecchio, const QString &nuovo, QString &testo, bool paroleIntere)
{
    // Because of the case-insensitive comparison, a change of letter case only is never made.
    if (vecchio.isEmpty() || vecchio.compare(nuovo, Qt::CaseInsensitive) == 0)
        return;
    int da = 0;
    while ((da = testo.indexOf(vecchio, da, Qt::CaseInsensitive)) >= 0) {
        // A partial match is stepped over by one character, so later candidates are still tried.
        if (paroleIntere && (caratterediParola(testo, da - 1) || caratterediParola(testo, da + vecchio.size()))) {
            da += 1;
            continue;
        }
        testo.replace(da, vecchio.size(), nuovo);
        // The search resumes after the inserted text, so a replacement containing the old word
        // ("a" -> "aa") is not matched again and the loop ends.
        da += nuovo.size();
    }
}

void Dividi(const QString &testo, const QString &separatore, QStringList &lista)
{
    // Pieces are appended to lista, which is not cleared. Only the remainder is trimmed, so "a ,
    // b" split on "," gives "a " and "b". An empty text or an empty separatore gives one item.
    QString resto = testo.trimmed();
    int pos;
    while (!separatore.isEmpty() && (pos = resto.indexOf(separatore)) >= 0) {
        lista << resto.left(pos);
        resto = resto.mid(pos + separatore.size()).trimmed();
    }
    lista << resto;
}

void NumeroInLettere(int numero, QString &risultato)
{
    static const char *const parole[] = {"Uno", "Due", "Tre", "Quattro", "Cinque", "Sei", "Sette", "Otto", "Nove"};
    if (numero >= 1 && numero <= 9)
        risultato = QString::fromLatin1(parole[numero - 1]);
}

// ---- Files ----

qint64 DimensioneFile(const QString &percorso)
{
    QFile f(percorso);
    return f.open(QIODevice::ReadOnly) ? f.size() : 0;
}

namespace {
// Folder and file names matching a mask like "/cartella/12_*.rvf" (case ignored, as users expect).
QStringList fileDellaMaschera(const QString &maschera, QDir &cartella)
{
    const QFileInfo fi(maschera);
    cartella = fi.dir();
    QString filtro = fi.fileName();
    // Names without any dot match too.
    if (filtro == QLatin1String("*.*"))
        filtro = QStringLiteral("*");
    return cartella.entryList({filtro}, QDir::Files | QDir::Hidden, QDir::Name);
}
}

bool EliminaFile(const QString &maschera)
{
    QDir cartella;
    bool tutti = true;
    for (const QString &nome : fileDellaMaschera(maschera, cartella))
        tutti = QFile::remove(cartella.filePath(nome)) && tutti;
    return tutti;
}

void ElencoFile(const QString &maschera, QStringList &lista)
{
    QDir cartella;
    lista << fileDellaMaschera(maschera, cartella);
}

QString NomeFileParte(const QString &percorso)
{
    // The later of the two separators wins. With neither, the index is -1 and the whole text is
    // returned.
    const int barra = qMax(percorso.lastIndexOf(QLatin1Char('/')), percorso.lastIndexOf(QLatin1Char('\\')));
    return percorso.mid(barra + 1);
}

QString NomeFileSenzaEstensione(const QString &percorso)
{
    const QString nome = NomeFileParte(percorso);
    // Only the last dot counts: "a.tar.gz" gives "a.tar", and ".profile" gives an empty name.
    const int punto = nome.lastIndexOf(QLatin1Char('.'));
    return punto >= 0 ? nome.left(punto) : nome;
}

int NumeroRighe(const QString &percorso)
{
    QFile f(percorso);
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray dati = f.readAll();
    int righe = 0;
    for (qsizetype i = 0; i < dati.size(); ++i) {
        // "\n", a lone "\r" and a "\r\n" pair each count once: "a\r\nb" counts the "\n", and the
        // unterminated "b" adds one, giving 2.
        if (dati[i] == '\n' || (dati[i] == '\r' && (i + 1 == dati.size() || dati[i + 1] != '\n')))
            ++righe;
    }
    if (!dati.isEmpty() && dati.back() != '\n' && dati.back() != '\r')
        ++righe;   // the last line without its line end
    return righe;
}

// ---- Scrambling ----

namespace {
QByteArray applicaChiave(QByteArray dati, const QByteArray &chiave, int segno)
{
    if (chiave.isEmpty())
        return dati;
    for (qsizetype i = 0; i < dati.size(); ++i)
        dati[i] = char(quint8(dati[i]) + segno * quint8(chiave[i % chiave.size()]));
    return dati;
}

bool copiaConChiave(const QString &origine, const QString &destinazione, const QByteArray &chiave, int segno)
{
    // An empty key would leave the bytes unchanged, so the copy is refused.
    if (chiave.isEmpty())
        return false;
    QFile in(origine);
    if (!in.open(QIODevice::ReadOnly))
        return false;
    const QByteArray dati = in.readAll();
    in.close();
    // The destination is replaced only when commit succeeds. The length comparison holds because
    // scrambling keeps the size.
    QSaveFile out(destinazione);
    return out.open(QIODevice::WriteOnly) && out.write(applicaChiave(dati, chiave, segno)) == dati.size()
           && out.commit();
}

// When Config is unset, a default-constructed TConfig, never read from the settings file, supplies
// the built-in key.
QByteArray chiaveInstallazione() { return Config ? Config->ChiaveCodifica() : TConfig().ChiaveCodifica(); }
}

QByteArray Codifica(const QByteArray &dati, const QByteArray &chiave) { return applicaChiave(dati, chiave, 1); }
QByteArray Decodifica(const QByteArray &dati, const QByteArray &chiave) { return applicaChiave(dati, chiave, -1); }

bool CopiaFileCodificato(const QString &origine, const QString &destinazione, const QByteArray &chiave)
{
    return copiaConChiave(origine, destinazione, chiave, 1);
}

bool CopiaFileDecodificato(const QString &origine, const QString &destinazione, const QByteArray &chiave)
{
    return copiaConChiave(origine, destinazione, chiave, -1);
}

bool CopiaFileCodificato(const QString &origine, const QString &destinazione)
{
    return CopiaFileCodificato(origine, destinazione, chiaveInstallazione());
}

bool CopiaFileDecodificato(const QString &origine, const QString &destinazione)
{
    return CopiaFileDecodificato(origine, destinazione, chiaveInstallazione());
}

// ---- Desktop ----

QString TestoErroreApertura(int codice, const QString &file)
{
    QString testo;
    switch (codice) {
    // Codes not listed give "no text". The number is shown in every case.
    case 0: case 8: testo = QStringLiteral("Out of memory/resources"); break;
    case 2: testo = QStringLiteral("File \"%1\" not found").arg(file); break;
    case 3: testo = QStringLiteral("Path not found"); break;
    case 5: testo = QStringLiteral("Access denied"); break;
    case 11: testo = QStringLiteral("Damaged or invalid exe"); break;
    case 26: testo = QStringLiteral("Sharing violation"); break;
    case 27: case 31: testo = QStringLiteral("Filename association invalid"); break;
    case 28: case 29: case 30: testo = QStringLiteral("DDE error"); break;
    default: testo = QStringLiteral("no text"); break;
    }
    return QStringLiteral("ShellExecute error #%1: %2").arg(codice).arg(testo);
}

// ---- Printers ----

bool PercorsoNellaCartella(const QString &cartella, const QString &percorso)
{
    const QString base = QFileInfo(cartella).canonicalFilePath();
    const QFileInfo info(percorso);
    // An empty base, from a missing folder, rejects every path. So does an empty name, as for a
    // path ending in "/", or "..".
    if (base.isEmpty() || info.fileName().isEmpty() || info.fileName() == QLatin1String(".."))
        return false;
    QString reale;
    // An existing path is resolved with its links followed. A new file is checked through its
    // parent's real path plus its own name. If the parent is missing, that path starts with "/"
    // alone and fails.
    if (info.exists())
        reale = info.canonicalFilePath();
    else if (!info.isSymLink())   // a dangling link would be written through
        reale = QFileInfo(info.absolutePath()).canonicalFilePath() + QLatin1Char('/') + info.fileName();
    // The added "/" keeps a sibling such as "/arch2" from passing for "/arch", and it makes the
    // folder itself fail.
    return reale.startsWith(base + QLatin1Char('/'));
}

int IndiceStampante(const QStringList &nomi, const QString &nome)
{
    const QString cercato = nome.trimmed().toUpper();
    // The first entry that matches is returned, so duplicates resolve to the earliest.
    for (int i = 0; i < nomi.size(); ++i)
        if (nomi[i].trimmed().toUpper() == cercato)
            return i;
    return -1;
}


