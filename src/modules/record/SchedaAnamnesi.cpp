/*
 * Base form for anamnesis records: one row per patient, edited on tabbed pages of controls built
 * by the helper factories. ApriScheda must run first to open or create the row. Subclasses then
 * build their controls, and Prepara binds them, loads the values and wires change tracking. The
 * shared m_caricamento flag keeps programmatic filling from marking the form modified. Ticks in
 * choice lists are written to the row at once, as bits of an integer column, while the other
 * controls are written only in PrimaDiScrivere.
 */
#include "modules/record/SchedaAnamnesi.h"

#include "data/UDatiStile.h"
#include "modules/users/TabellePersonalizzate.h"
#include "ui/Aiuto.h"
#include "ui/CampiCollegati.h"
#include "ui/CampoData.h"
#include "ui/ListaCartella.h"
#include "ui/MessaggioDialogo.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QTabWidget>

// The buddy makes the label's mnemonic focus the control. Each pair takes two grid columns,
// starting at colonna.
void AggiungiRiga(QGridLayout *griglia, int riga, const QString &etichetta, QWidget *controllo, int colonna)
{
    auto *l = new QLabel(etichetta);
    l->setBuddy(controllo);
    griglia->addWidget(l, riga, colonna);
    griglia->addWidget(controllo, riga, colonna + 1);
}

SchedaAnamnesi::SchedaAnamnesi(const QString &nomeForm, const QString &titolo, int argomentoAiuto, QWidget *parent)
    : FormLista(parent), m_pagine(new QTabWidget(this))
{
    setObjectName(nomeForm);
    setWindowTitle(titolo);
    m_pagine->setObjectName(QStringLiteral("pcPagine"));
    if (argomentoAiuto > 0)
        Aiuto::ImpostaArgomento(this, argomentoAiuto);
    // When a lookup table is edited anywhere, this form refreshes the drop-downs and choice lists
    // that read it.
    connect(AvvisoTabelle::Istanza(), &AvvisoTabelle::tabellaModificata, this, &SchedaAnamnesi::LookupModificata);
}

RecordSet *SchedaAnamnesi::ApriScheda(const QString &tabella, const QVariantMap &valori)
{
    m_scheda = new RecordSet(this);
    m_scheda->setObjectName(QStringLiteral("TAB") + tabella);
    ApriRighePaziente(m_scheda, tabella);
    // A row is created only when the read succeeded and found none. The given values go on that
    // row and are saved with it.
    if (m_scheda->isOpen() && m_scheda->isEmpty()) {
        // The record is created by its first save.
        m_nuova = true;
        m_scheda->append();
        for (auto it = valori.cbegin(); it != valori.cend(); ++it)
            m_scheda->setValue(it.key(), it.value());
    }
    // first() makes the single row current whether it was read or just appended.
    m_scheda->first();
    return m_scheda;
}

void SchedaAnamnesi::Prepara(const QList<RecordSet *> &altre)
{
    ImpostaTabelle(QList<RecordSet *>{m_scheda} + altre);
    // The layout is built only once, so calling Prepara again does not add a second button row.
    // autoDefault is off so Enter in a field does not press a button.
    if (!layout()) {
        auto *l = new QVBoxLayout(this);
        l->addWidget(m_pagine, 1);
        auto *pulsanti = new QHBoxLayout;
        pulsanti->addStretch();
        for (const auto &[nome, testo] : {std::pair{"btConferma", "Conferma"}, std::pair{"btAnnulla", "Annulla"}}) {
            auto *b = new QPushButton(QString::fromLatin1(testo), this);
            b->setObjectName(QString::fromLatin1(nome));
            b->setAutoDefault(false);
            pulsanti->addWidget(b);
        }
        l->addLayout(pulsanti);
    }
    // Filling the controls fires their signals, and the flag keeps those signals from marking the
    // form modified.
    m_caricamento = true;
    if (m_scheda->hasCurrent())
        CaricaControlli(this, m_scheda);
    for (const Scelte &s : std::as_const(m_scelte))
        riempiScelte(s);
    m_caricamento = false;
    CollegaPulsantiStandard();

    // Any edit of a bound control counts as a change.
    auto segna = [this] {
        if (!m_caricamento)
            SegnaModificato();
    };
    // Only controls bound to a field are wired. QPlainTextEdit::textChanged also fires on
    // programmatic changes, which is why segna checks m_caricamento.
    for (QWidget *w : findChildren<QWidget *>()) {
        if (CampoControllo(w).isEmpty())
            continue;
        if (auto *e = qobject_cast<QLineEdit *>(w))
            connect(e, &QLineEdit::textEdited, this, segna);
        else if (auto *m = qobject_cast<QPlainTextEdit *>(w))
            connect(m, &QPlainTextEdit::textChanged, this, segna);
        else if (auto *c = qobject_cast<QCheckBox *>(w))
            connect(c, &QCheckBox::clicked, this, segna);
        else if (auto *l = qobject_cast<QComboBox *>(w))
            connect(l, &QComboBox::activated, this, segna);
    }
    m_pagine->setCurrentIndex(0);
}

QComboBox *SchedaAnamnesi::Lista(const QString &campo, const QString &tabellaLookup)
{
    auto *c = new QComboBox;
    c->setObjectName(QStringLiteral("cb") + campo);
    c->setProperty("campo", campo);
    RiempiLista(c, tabellaLookup, true);
    m_liste.append({c, tabellaLookup});
    return c;
}

QLineEdit *SchedaAnamnesi::Numero(const QString &campo, int cifre)
{
    auto *e = new QLineEdit;
    e->setObjectName(QStringLiteral("DB") + campo);
    // With cifre = 3, massimo becomes 1000, so the range is 0 to 999, the length is at most 3 and
    // the width is 56 pixels.
    int massimo = 1;
    for (int i = 0; i < cifre; ++i)
        massimo *= 10;
    e->setValidator(new QIntValidator(0, massimo - 1, e));
    e->setMaxLength(cifre);
    e->setMaximumWidth(20 + 12 * cifre);
    return e;
}

QLineEdit *SchedaAnamnesi::Testo(const QString &campo)
{
    auto *e = new QLineEdit;
    e->setObjectName(QStringLiteral("DB") + campo);
    return e;
}

CampoData *SchedaAnamnesi::Data(const QString &campo)
{
    auto *d = new CampoData;
    d->setObjectName(QStringLiteral("ed") + campo);
    d->setProperty("campo", campo);
    d->setMaximumWidth(100);
    return d;
}

QPlainTextEdit *SchedaAnamnesi::Memo(const QString &campo)
{
    auto *m = new QPlainTextEdit;
    m->setObjectName(QStringLiteral("DB") + campo);
    m->setTabChangesFocus(true);
    return m;
}

QCheckBox *SchedaAnamnesi::Spunta(const QString &campo, const QString &testo)
{
    auto *c = new QCheckBox(testo);
    c->setObjectName(QStringLiteral("DB") + campo);
    return c;
}

QListWidget *SchedaAnamnesi::ListaScelte(const QString &campo, const QString &tabellaLookup)
{
    auto *l = new QListWidget;
    l->setObjectName(QStringLiteral("cl") + campo);
    // Registering the list lets Prepara, DopoRicarica and LookupModificata refill it.
    m_scelte.append({l, campo, tabellaLookup});
    // A tick changes the row at once: the entry with ID k is bit k-1.
    connect(l, &QListWidget::itemChanged, this, [this, l, campo](QListWidgetItem *voce) {
        // Ticks made while loading, or with no current row, are ignored. With the value at 0,
        // ticking ID 3 sets bit 2 and writes 4. The row is written only when the value actually
        // changes.
        if (m_caricamento || !m_scheda || !m_scheda->hasCurrent())
            return;
        const int id = voce->data(Qt::UserRole).toInt();
        const qint64 prima = m_scheda->value(campo).toLongLong();
        const qint64 dopo = InsiemeBit::Imposta(prima, id, voce->checkState() == Qt::Checked);
        if (dopo != prima)
            m_scheda->setValue(campo, dopo);
        Q_UNUSED(l);
    });
    return l;
}

void SchedaAnamnesi::riempiScelte(const Scelte &s)
{
    // The caller's flag is saved and restored, not cleared, because Prepara, LookupModificata and
    // DopoRicarica already have it set.
    const bool prima = m_caricamento;
    m_caricamento = true;
    s.lista->clear();
    // With no current row, every entry starts unticked.
    const qint64 valore = m_scheda && m_scheda->hasCurrent() ? m_scheda->value(s.campo).toLongLong() : 0;
    QString errore;
    const std::optional<Elenco> voci = ListaFissa(s.tabella, &errore);
    // If the read fails, the list stays empty. An ID that cannot be held as a bit is shown
    // disabled with an explanation, never tickable.
    if (LetturaRiuscita(voci.has_value(), QStringLiteral("la lista \"%1\"").arg(s.tabella), errore)) {
        for (const VoceElenco &v : *voci) {
            const int id = v.chiave.toInt();
            auto *voce = new QListWidgetItem(v.testo, s.lista);
            voce->setData(Qt::UserRole, id);
            if (InsiemeBit::Rappresentabile(id)) {
                voce->setFlags(voce->flags() | Qt::ItemIsUserCheckable);
                voce->setCheckState(InsiemeBit::Scelto(valore, id) ? Qt::Checked : Qt::Unchecked);
            } else {
                voce->setFlags(voce->flags() & ~Qt::ItemIsEnabled);
                voce->setToolTip(QStringLiteral("Questa voce non può essere scelta: la tabella ha troppe voci."));
            }
        }
    }
    m_caricamento = prima;
}

bool SchedaAnamnesi::PrimaDiScrivere()
{
    // With no current row there is nothing to write, so the save goes on. A failed Valida stops
    // the save before the controls are written.
    if (!m_scheda || !m_scheda->hasCurrent())
        return true;
    if (!Valida())
        return false;
    ScriviControlli(this, m_scheda);
    return true;
}

void SchedaAnamnesi::LookupModificata(const QString &tabella)
{
    const bool prima = m_caricamento;
    m_caricamento = true;
    for (const auto &[combo, lookup] : std::as_const(m_liste))
        if (AvvisoTabelle::Riguarda(tabella, lookup)) {
            // The selected key is read before refilling and chosen again afterwards. A combo with
            // nothing selected gets a null value.
            const QVariant valore = combo->currentIndex() >= 0 ? ValoreLista(combo) : QVariant();
            RiempiLista(combo, lookup, true);
            ImpostaLista(combo, valore);
        }
    for (const Scelte &s : std::as_const(m_scelte))
        if (AvvisoTabelle::Riguarda(tabella, s.tabella))
            riempiScelte(s);
    m_caricamento = prima;
}

void SchedaAnamnesi::DopoRicarica()
{
    // After a reload the controls and choice lists show the reloaded row. The flag ends false
    // here, not restored.
    m_caricamento = true;
    if (m_scheda && m_scheda->hasCurrent())
        CaricaControlli(this, m_scheda);
    for (const Scelte &s : std::as_const(m_scelte))
        riempiScelte(s);
    m_caricamento = false;
}
