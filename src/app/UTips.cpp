/*
 * Finds the numbered tip files of a folder and keeps the numbers whose named actions are all
 * available. It remembers the current tip and the show-at-start flag in the "Tips Manager" section
 * of the settings file. TfrmTips steps through only those numbers and saves once on closing, which
 * moves the saved place one tip forward. MostraSeAttivo first copies the tips compiled into the
 * resources when the folder has none. It then builds a GestoreTips and shows the dialog only when
 * there is something to show and it is switched on.
 */
#include "app/UTips.h"
#include "ui_UTips.h"

#include "core/IniFile.h"
#include "ui/MessaggioDialogo.h"
#include "core/UGlobal.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

namespace {
const QString sezione = QStringLiteral("Tips Manager");
const QString chiaveCorrente = QStringLiteral("Tip Corrente");
const QString chiaveVisualizza = QStringLiteral("Visualizza");
const QString cartellaRisorse = QStringLiteral(":/tips");

// The list is sorted by name, ignoring case. Because names are zero-padded to three digits, the
// last entry carries the highest number, and ContaTips relies on that.
QStringList fileTips(const QString &cartella)
{
    // Only tip files count: a picture or style sheet beside them must not decide the number.
    return QDir(cartella).entryList({QStringLiteral("Tip*.htm")}, QDir::Files,
                                    QDir::Name | QDir::IgnoreCase);
}

// For example, 7 gives "Tip007.htm".
QString nomeTip(int numero) { return QStringLiteral("Tip%1.htm").arg(numero, 3, 10, QLatin1Char('0')); }
}

QStringList AzioniTip(const QString &fileTip)
{
    QFile f(fileTip);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    // The name attribute must come before content, and both must be in double quotes. The content
    // is split on blanks or commas, so "acTerapie, acProntuario" names two actions. A file that
    // cannot be opened, or that has no such meta, names none.
    static const QRegularExpression meta(QStringLiteral("<meta\\s+name=\"azioni\"\\s+content=\"([^\"]*)\""),
                                         QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch m = meta.match(QString::fromUtf8(f.readAll()));
    return m.hasMatch() ? m.captured(1).split(QRegularExpression(QStringLiteral("[\\s,]+")), Qt::SkipEmptyParts)
                        : QStringList();
}

GestoreTips::GestoreTips(const QString &cartella, const QString &fileImpostazioni, const AzioneDisponibile &disponibile)
    : m_cartella(cartella), m_fileImpostazioni(fileImpostazioni), m_numero(ContaTips(cartella))
{
    // Every number from 1 to the count is tried. A number whose file cannot be opened names no
    // actions and is therefore kept.
    for (int n = 1; n <= m_numero; ++n) {
        bool mostrato = true;
        if (disponibile)
            for (const QString &azione : AzioniTip(m_cartella + QLatin1Char('/') + nomeTip(n)))
                mostrato = mostrato && disponibile(azione);
        if (mostrato)
            m_mostrati.append(n);
    }
    const IniFile ini(fileImpostazioni);
    // This must run after m_numero and m_mostrati are set, because ImpostaTipCorrente reads both.
    ImpostaTipCorrente(ini.readInteger(sezione, chiaveCorrente, 1));
    m_visualizza = ini.readBool(sezione, chiaveVisualizza, true);
}

int GestoreTips::ContaTips(const QString &cartella)
{
    const QStringList elenco = fileTips(cartella);
    if (elenco.isEmpty())
        return 0;
    // "Tip012.htm" gives the base name "Tip012", its last three characters "012", and so 12. A
    // name whose last three characters are not a positive number gives 0.
    const QString nome = QFileInfo(elenco.last()).completeBaseName();
    bool ok = false;
    const int numero = nome.right(3).toInt(&ok);
    return ok && numero > 0 ? numero : 0;
}

void GestoreTips::ImpostaTipCorrente(int numero)
{
    // A number left over from a larger set of tips starts again from the first.
    if (numero < 1 || numero > m_numero)
        numero = 1;
    // Take the first shown number that is at least numero. With {1,3,5} shown, 4 gives 5. With
    // {1,3,5} shown out of 6 tips, 6 finds nothing and falls back to the first shown, 1. With
    // nothing shown the current tip stays 1.
    m_corrente = m_mostrati.value(0, 1);
    for (int n : std::as_const(m_mostrati))
        if (n >= numero) {
            m_corrente = n;
            return;
        }
}

int GestoreTips::Precedente() const
{
    // indexOf gives -1 only when m_corrente is not in the list, which happens when nothing is
    // shown; the answer is then 0.
    const qsizetype i = m_mostrati.indexOf(m_corrente);
    return i > 0 ? m_mostrati.at(i - 1) : 0;
}

int GestoreTips::Successivo() const
{
    const qsizetype i = m_mostrati.indexOf(m_corrente);
    return i >= 0 && i + 1 < m_mostrati.size() ? m_mostrati.at(i + 1) : 0;
}

QUrl GestoreTips::UrlTip(int numero) const
{
    return QUrl::fromLocalFile(m_cartella + QLatin1Char('/') + nomeTip(numero));
}

bool GestoreTips::Salva()
{
    // With {1,3,5} shown, a current 3 saves 5, and a current 5 wraps round to 1. Salva changes
    // m_corrente, so each call advances once more; TfrmTips calls it only once.
    const int successivo = Successivo();
    m_corrente = successivo > 0 ? successivo : m_mostrati.value(0, 1);
    // The file is shared with the other settings: read it afresh so they are kept.
    IniFile ini(m_fileImpostazioni);
    ini.writeInteger(sezione, chiaveCorrente, m_corrente);
    ini.writeBool(sezione, chiaveVisualizza, m_visualizza);
    return ini.save();
}

// Each edition keeps every setting in its own file, the tips' section included.
QString FileImpostazioniTips() { return CartellaUtente() + QLatin1Char('/') + NomeFileImpostazioni(); }

bool InstallaTips(const QString &cartella)
{
    // A folder that already holds tips is left as it is, and its files are not refreshed from the
    // resources.
    if (GestoreTips::ContaTips(cartella) > 0)
        return true;
    if (!QDir().mkpath(cartella)) {
        qWarning("Suggerimenti non installati: impossibile creare %s", qPrintable(cartella));
        return false;
    }
    for (const QString &nome : fileTips(cartellaRisorse)) {
        const QString destinazione = cartella + QLatin1Char('/') + nome;
        // QFile::copy does not overwrite, so a stray file of the same name is removed first.
        QFile::remove(destinazione);
        if (!QFile::copy(cartellaRisorse + QLatin1Char('/') + nome, destinazione)) {
            qWarning("Suggerimenti non installati: impossibile scrivere %s", qPrintable(destinazione));
            return false;
        }
        // Copies of compiled-in files come out read-only; an update must be able to replace them.
        QFile::setPermissions(destinazione, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup
                                                | QFile::ReadOther);
    }
    // Counting again confirms that the copied names yield a positive number.
    return GestoreTips::ContaTips(cartella) > 0;
}

TfrmTips::TfrmTips(GestoreTips &gestore, QWidget *parent)
    : QDialog(parent), ui(new Ui::TfrmTips), m_gestore(gestore)
{
    ui->setupUi(this);
    ui->cbVisualizza->setChecked(gestore.Visualizza());
    // Precedente and Successivo answer 0 at the ends, and mostraTip ignores 0 because no shown tip
    // has that number.
    connect(ui->btPrecedente, &QPushButton::clicked, this, [this] { mostraTip(m_gestore.Precedente()); });
    connect(ui->btSuccessivo, &QPushButton::clicked, this, [this] { mostraTip(m_gestore.Successivo()); });
    connect(ui->btChiudi, &QPushButton::clicked, this, &QDialog::accept);
    mostraTip(gestore.TipCorrente());
}

TfrmTips::~TfrmTips() = default;

void TfrmTips::mostraTip(int numero)
{
    // A number that is not shown, such as 0 or the fallback 1 when nothing is shown, leaves the
    // page and the buttons unchanged.
    if (!m_gestore.Mostrati().contains(numero))
        return;
    m_gestore.ImpostaTipCorrente(numero);
    ui->tbTip->setSource(m_gestore.UrlTip(numero));
    // The buttons are recomputed after the current tip has moved, so each one is disabled at its
    // end of the shown list.
    ui->btPrecedente->setEnabled(m_gestore.Precedente() > 0);
    ui->btSuccessivo->setEnabled(m_gestore.Successivo() > 0);
}

void TfrmTips::done(int risultato)
{
    // Every way of closing (button, Esc, title bar) moves on to the next tip.
    if (!m_salvato) {
        // done may be reached more than once. The flag makes Salva, and so the advance to the next
        // tip, happen only once.
        m_salvato = true;
        m_gestore.ImpostaVisualizza(ui->cbVisualizza->isChecked());
        if (!m_gestore.Salva())
            MessaggioDialogo(QStringLiteral("Impossibile salvare le impostazioni dei suggerimenti nel file \"%1\".")
                                 .arg(QDir::toNativeSeparators(m_gestore.FileImpostazioni())),
                             mtErrore, mbOK);
    }
    QDialog::done(risultato);
}

bool TfrmTips::MostraSeAttivo(QWidget *parent, const GestoreTips::AzioneDisponibile &disponibile)
{
    const QString cartella = CartellaTips();
    // The result is not checked: a folder still empty yields no shown tips, and DaMostrare then
    // answers false.
    InstallaTips(cartella);
    GestoreTips gestore(cartella, FileImpostazioniTips(), disponibile);
    if (!gestore.DaMostrare())
        return false;
    // The gestore outlives the dialog, which holds only a reference to it.
    TfrmTips tips(gestore, parent);
    tips.exec();
    return true;
}
