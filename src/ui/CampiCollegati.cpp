/*
 * Moves values between a form's controls and the current row of a RecordSet. CampoControllo picks
 * each control's column and the control's type picks the conversion. Every write goes through
 * ImpostaCampo, which skips unchanged values, and dates go back only through ScriviData. The rest
 * fills and reads drop-downs whose item data is the key, reports failed reads, and looks up
 * municipalities with one completion model shared by every box.
 */
#include "ui/CampiCollegati.h"

#include "data/Comuni.h"
#include "data/RecordSet.h"
#include "data/UDatiStile.h"
#include "core/UGlobal.h"
#include "ui/Archivio.h"
#include "ui/CampoData.h"
#include "ui/LimiteColonna.h"
#include "ui/MessaggioDialogo.h"
#include "ui/UCommonUI.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCompleter>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QSpinBox>
#include <QStringListModel>
#include <QApplication>

QString CampoControllo(const QWidget *controllo)
{
    // The "campo" property wins over the name. Example: a control named "DBCognome" without the
    // property binds to "Cognome", while one named otherwise with no property is unbound.
    const QString campo = controllo->property("campo").toString();
    if (!campo.isEmpty())
        return campo;
    const QString nome = controllo->objectName();
    return nome.startsWith(QLatin1String("DB")) ? nome.mid(2) : QString();
}

void CaricaControlli(QWidget *form, const RecordSet *rs)
{
    for (QWidget *w : form->findChildren<QWidget *>()) {
        const QString campo = CampoControllo(w);
        if (campo.isEmpty() || !rs->hasField(campo))
            continue;
        const QVariant v = rs->value(campo);
        // CampoData is a QLineEdit, so it has to be tested before the plain line edit branch.
        if (auto *d = qobject_cast<CampoData *>(w))
            d->impostaData(RecordSet::toDate(v));
        else if (auto *e = qobject_cast<QLineEdit *>(w)) {
            e->setText(v.isNull() ? QString() : v.toString());
            LimitaAllaColonna(e, DBCartella(), rs->table(), campo);
        } else if (auto *m = qobject_cast<QPlainTextEdit *>(w))
            m->setPlainText(v.toString());
        else if (auto *n = qobject_cast<QSpinBox *>(w))
            n->setValue(v.toInt());
        else if (auto *c = qobject_cast<QCheckBox *>(w))
            c->setChecked(v.toInt() != 0);
        else if (auto *l = qobject_cast<QComboBox *>(w))
            ImpostaLista(l, v);
    }
}

void ScriviControlli(QWidget *form, RecordSet *rs)
{
    for (QWidget *w : form->findChildren<QWidget *>()) {
        const QString campo = CampoControllo(w);
        if (campo.isEmpty() || !rs->hasField(campo) || qobject_cast<CampoData *>(w))
            continue;
        if (auto *e = qobject_cast<QLineEdit *>(w)) {
            bool numero = false;
            const int n = e->text().trimmed().toInt(&numero);
            // Without a validator the raw text is stored. With one, trimmed text that parses as an
            // integer is stored as a number, and anything else as a null value. Example: " 42 "
            // stores 42, "" stores null.
            ImpostaCampo(rs, campo, !e->validator() ? QVariant(e->text()) : numero ? QVariant(n) : QVariant());
        } else if (auto *m = qobject_cast<QPlainTextEdit *>(w)) {
            ImpostaCampo(rs, campo, m->toPlainText());
        } else if (auto *n = qobject_cast<QSpinBox *>(w)) {
            ImpostaCampo(rs, campo, n->value());
        } else if (auto *c = qobject_cast<QCheckBox *>(w)) {
            ImpostaCampo(rs, campo, c->isChecked());
        } else if (auto *l = qobject_cast<QComboBox *>(w); l && l->currentIndex() >= 0) {
            ImpostaCampo(rs, campo, ValoreLista(l));
        }
    }
}

bool ScriviData(CampoData *data, RecordSet *rs)
{
    const QString campo = CampoControllo(data);
    return ImpostaCampoData(data, [rs, campo](const QVariant &v) { return ImpostaCampo(rs, campo, v); });
}

bool ImpostaCampo(RecordSet *rs, const QString &campo, const QVariant &valore)
{
    // The new value is turned into its stored form and both sides are compared as text. So a null
    // column and an empty value both give "", and nothing is written while the answer is still
    // true.
    if (rs->value(campo).toString() == RecordSet::storageValue(valore).toString())
        return true;
    return rs->setValue(campo, valore);
}

bool LetturaRiuscita(bool letto, const RecordSet *rs)
{
    if (!letto)
        MessaggioDialogo(QStringLiteral("Impossibile leggere i dati: ") + rs->lastError(), mtErrore, mbOK);
    return letto;
}

bool LetturaRiuscita(bool letto, const QString &cosa, const QString &errore)
{
    if (!letto)
        MessaggioDialogo(QStringLiteral("Impossibile leggere %1: %2").arg(cosa, errore), mtErrore, mbOK);
    return letto;
}

bool RiempiElenco(QComboBox *combo, const std::optional<Elenco> &voci, const QString &cosa, const QString &errore)
{
    if (!LetturaRiuscita(voci.has_value(), cosa, errore))
        return false;
    for (const VoceElenco &v : *voci)
        combo->addItem(v.testo, v.chiave);
    return true;
}

void RiempiLista(QComboBox *combo, const QString &tabella, bool voceVuota)
{
    combo->clear();
    if (voceVuota)
        combo->addItem(QString(), QVariant());
    QString errore;
    RiempiElenco(combo, ListaFissa(tabella, &errore), QStringLiteral("la lista \"%1\"").arg(tabella), errore);
}

void ImpostaLista(QComboBox *combo, const QVariant &id)
{
    int indice = -1;
    for (int i = 0; i < combo->count() && indice < 0; ++i) {
        const QVariant chiave = combo->itemData(i);
        // A null key matches only a null id. Other keys compare as integers, so an id held as the
        // string "5" matches the key 5.
        if (chiave.isNull() ? id.isNull() : !id.isNull() && chiave.toInt() == id.toInt())
            indice = i;
    }
    // When no key matches, the first entry with empty text is chosen. Without one the index stays
    // -1 and nothing is shown.
    for (int i = 0; i < combo->count() && indice < 0; ++i)
        if (combo->itemText(i).isEmpty())
            indice = i;
    combo->setCurrentIndex(indice);
}

QVariant ValoreLista(const QComboBox *combo)
{
    const QVariant v = combo->currentIndex() >= 0 ? combo->currentData() : QVariant();
    return v.isNull() ? QVariant() : QVariant(v.toInt());
}

QString SiglaProvinciaComune(const QString &nome)
{
    if (!frmDatiStile)
        return {};
    QString errore;
    const std::optional<QString> sigla = Comuni().NomeComune2SiglaProvincia(nome, &errore);
    LetturaRiuscita(sigla.has_value(), QStringLiteral("la provincia del comune"), errore);
    return sigla.value_or(QString());
}

bool MostraComune(int IDComune, QLineEdit *edit, QWidget *provincia)
{
    QString nome, regione, sigla, errore;
    if (IDComune <= 0 || !frmDatiStile)
        return false;
    if (!Comuni().InfoComune(IDComune, nome, regione, sigla, &errore)) {
        // When InfoComune fails with no error text, nothing is shown and no message appears. Only
        // an error text is reported as a failed read.
        LetturaRiuscita(errore.isEmpty(), QStringLiteral("il comune"), errore);
        return false;
    }
    edit->setText(nome);
    if (provincia)
        provincia->setProperty("text", sigla);
    return true;
}

namespace {
// One list of suggestions for every municipality box, following the run's list.
QStringListModel *modelloComuni()
{
    static QPointer<QStringListModel> modello;
    if (!modello)
        modello = new QStringListModel(qApp);
    // The list is copied again only when its size differs, so a name added to ElencoComuni reaches
    // every completer sharing this model.
    if (ElencoComuni && modello->rowCount() != ElencoComuni->size())
        modello->setStringList(*ElencoComuni);
    return modello;
}
}

void ImpostaCompletamentoComuni(QLineEdit *edit)
{
    if (!ElencoComuni)
        return;
    auto *completamento = new QCompleter(modelloComuni(), edit);
    completamento->setCaseSensitivity(Qt::CaseInsensitive);
    edit->setCompleter(completamento);
}

bool ControllaComune(QLineEdit *edit, QWidget *provincia, int &IDComune)
{
    if (!CheckComune(edit, provincia, IDComune))
        return false;
    // This is called for its side effect of refreshing the shared model from ElencoComuni after
    // the check.
    modelloComuni();
    return true;
}
