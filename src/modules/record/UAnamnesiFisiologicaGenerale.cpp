/*
 * Builds two anamnesis forms on SchedaAnamnesi, each bound to one row per patient. The general
 * physiological form has six bit-set choice lists, each with its notes, on a side tab strip, and a
 * page of blood groups for patient and partner. The gynaecological-obstetric form has menarche,
 * cycle, contraception and menopause on one page and pregnancies on another. Each constructor
 * opens its row, lays out the bound controls, and calls Prepara last. The two openers share one
 * current-patient check.
 */
#include "modules/record/UAnamnesiFisiologicaGenerale.h"

#include "core/UGlobal.h"
#include "ui/FinestraPrincipale.h"
#include "ui/MessaggioDialogo.h"
#include "ui/PazienteCorrente.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QLineEdit>
#include <QGroupBox>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {
// A page of a choice list: the list, then its notes.
QWidget *paginaScelte(QListWidget *scelte, QPlainTextEdit *note)
{
    // The stretch factors 2 and 1 give the choice list two thirds of the spare height and the
    // notes one third.
    auto *w = new QWidget;
    auto *l = new QVBoxLayout(w);
    l->addWidget(scelte, 2);
    l->addWidget(new QLabel(QStringLiteral("Note")));
    l->addWidget(note, 1);
    return w;
}

bool pazienteCorrente()
{
    // Only a positive ID counts as a selected patient. Otherwise the warning is shown and the
    // caller gets false.
    if (TPazienteCorrente::Istanza()->IDPaziente() > 0)
        return true;
    MessaggioDialogo(QStringLiteral("Nessun Paziente Selezionato"), mtAttenzione, mbOK);
    return false;
}
}

TfrmAnamnesiFisiologicaGenerale::TfrmAnamnesiFisiologicaGenerale(QWidget *parent)
    : SchedaAnamnesi(QStringLiteral("frmAnamnesiFisiologicaGenerale"), QStringLiteral("Anamnesi fisiologica generale"), 8,
                     parent)
{
    // A row started here gets no initial values beyond those set by ApriScheda itself.
    ApriScheda(QStringLiteral("AnamnesiFisiologicaGenerale"));

    auto *generale = new QTabWidget;
    generale->setObjectName(QStringLiteral("pcGenerale"));
    generale->setTabPosition(QTabWidget::West);
    generale->setUsesScrollButtons(false);   // the six lists' tabs all in sight
    const QList<std::array<QString, 3>> liste = {
        {QStringLiteral("Alvo"), QStringLiteral("IDAlvo"), QStringLiteral("ListaStatiAlvo")},
        {QStringLiteral("Incont. fecale"), QStringLiteral("IDIncontinenzaFecale"), QStringLiteral("ListaIncontinenzaFecale")},
        {QStringLiteral("Diuresi"), QStringLiteral("IDDiuresi"), QStringLiteral("ListaDiuresi")},
        {QStringLiteral("Incont. urinaria"), QStringLiteral("IDIncontinenzaUrinaria"), QStringLiteral("ListaIncontinenzaUrinaria")},
        {QStringLiteral("Digestione"), QStringLiteral("IDDigestione"), QStringLiteral("ListaDigestione")},
        {QStringLiteral("Sonno"), QStringLiteral("IDSonno"), QStringLiteral("ListaSonno")}};
    // The notes column is "Note" plus the list's column without its first two characters. "IDAlvo"
    // gives NoteAlvo, and "IDIncontinenzaFecale" gives NoteIncontinenzaFecale. So each column here
    // must start with a two-character prefix.
    for (const auto &[titolo, campo, tabella] : liste)
        generale->addTab(paginaScelte(ListaScelte(campo, tabella), Memo(QStringLiteral("Note") + campo.mid(2))), titolo);
    m_pagine->addTab(generale, QStringLiteral("Generale"));

    auto *sangue = new QWidget;
    auto *g = new QGridLayout(sangue);
    auto *paziente = new QGroupBox(QStringLiteral("Paziente"));
    auto *gp = new QGridLayout(paziente);
    AggiungiRiga(gp, 0, QStringLiteral("Gruppo sanguigno"), Lista(QStringLiteral("IDGruppoSanguigno"), QStringLiteral("ListaGruppoSanguigno")));
    AggiungiRiga(gp, 1, QStringLiteral("Fattore RH"), Lista(QStringLiteral("IDFattoreRH"), QStringLiteral("ListaFattoreRH")));
    // The tick spans both grid columns, because it has no separate label.
    gp->addWidget(Spunta(QStringLiteral("AssociatoAVIS"), QStringLiteral("Associato AVIS")), 2, 0, 1, 2);
    gp->addWidget(Spunta(QStringLiteral("AssociatoAIDO"), QStringLiteral("Associato AIDO")), 3, 0, 1, 2);
    auto *partner = new QGroupBox(QStringLiteral("Partner"));
    auto *gq = new QGridLayout(partner);
    AggiungiRiga(gq, 0, QStringLiteral("Gruppo sanguigno"),
                 Lista(QStringLiteral("IDGruppoSanguignoPartner"), QStringLiteral("ListaGruppoSanguigno")));
    AggiungiRiga(gq, 1, QStringLiteral("Fattore RH"), Lista(QStringLiteral("IDFattoreRHPartner"), QStringLiteral("ListaFattoreRH")));
    // The empty row takes the stretch and keeps the partner's two rows at the top, level with the
    // patient's rows.
    gq->setRowStretch(2, 1);
    g->addWidget(paziente, 0, 0);
    g->addWidget(partner, 0, 1);
    g->addWidget(new QLabel(QStringLiteral("Note")), 1, 0, 1, 2);
    g->addWidget(Memo(QStringLiteral("NoteGruppoSanguigno")), 2, 0, 1, 2);
    g->setRowStretch(2, 1);
    m_pagine->addTab(sangue, QStringLiteral("Gruppo sanguigno"));

    Prepara();
    // After Prepara, the inner strip is put back on its first list, Alvo.
    generale->setCurrentIndex(0);
    resize(560, 420);
}

TfrmAnamnesiOstetricaGinecologica::TfrmAnamnesiOstetricaGinecologica(QWidget *parent)
    : SchedaAnamnesi(QStringLiteral("frmAnamnesiOstetricaGinecologica"), QStringLiteral("Anamnesi Ginecologica-Ostetrica"),
                     9, parent)
{
    ApriScheda(QStringLiteral("AnamnesiGinecologicaOstetrica"));

    auto *ginecologica = new QWidget;
    auto *g = new QGridLayout(ginecologica);
    // The second argument is cifre, set to 2 here instead of the default 3.
    AggiungiRiga(g, 0, QStringLiteral("Età menarca"), Numero(QStringLiteral("EtaMenarca"), 2));
    AggiungiRiga(g, 1, QStringLiteral("Durata ciclo (giorni)"), Numero(QStringLiteral("durataciclo"), 2));
    AggiungiRiga(g, 2, QStringLiteral("Contraccettivo"), Lista(QStringLiteral("IDContraccettivo"), QStringLiteral("ListaContraccettivi")));
    g->addWidget(new QLabel(QStringLiteral("Ciclo mestruale")), 3, 0, 1, 2);
    g->addWidget(ListaScelte(QStringLiteral("IDCicloMestruale"), QStringLiteral("ListaCicloMestruale")), 4, 0, 1, 2);
    g->addWidget(new QLabel(QStringLiteral("Note")), 5, 0, 1, 2);
    g->addWidget(Memo(QStringLiteral("NoteGinecologia")), 6, 0, 1, 2);
    // Menopause takes the second pair of columns. Its notes memo spans rows 3 to 6, matching the
    // rows of the cycle list and the notes on the left.
    AggiungiRiga(g, 0, QStringLiteral("Età menopausa"), Numero(QStringLiteral("EtaMenopausa"), 2), 2);
    AggiungiRiga(g, 1, QStringLiteral("Tipo menopausa"), Lista(QStringLiteral("IDTipoMenopausa"), QStringLiteral("ListaMenopausa")), 2);
    g->addWidget(new QLabel(QStringLiteral("Note menopausa")), 2, 2, 1, 2);
    g->addWidget(Memo(QStringLiteral("NoteMenopausa")), 3, 2, 4, 2);
    g->setColumnStretch(1, 1);
    g->setColumnStretch(3, 1);
    m_pagine->addTab(ginecologica, QStringLiteral("Ginecologica"));

    auto *ostetrica = new QWidget;
    auto *o = new QGridLayout(ostetrica);
    AggiungiRiga(o, 0, QStringLiteral("Gravidanze a termine"), Numero(QStringLiteral("Gravidanzeatermine"), 2));
    AggiungiRiga(o, 1, QStringLiteral("Figli maschi"), Numero(QStringLiteral("NumeroFigliMaschi"), 2));
    AggiungiRiga(o, 2, QStringLiteral("Figlie femmine"), Numero(QStringLiteral("NumeroFigliFemmine"), 2));
    o->addWidget(Spunta(QStringLiteral("Gemellarita"), QStringLiteral("Gemellarità")), 3, 0, 1, 2);
    AggiungiRiga(o, 4, QStringLiteral("Parti prematuri"), Numero(QStringLiteral("NumeroPrematurita"), 2));
    AggiungiRiga(o, 5, QStringLiteral("Aborti spontanei"), Numero(QStringLiteral("NumeroAbortiSpontanei"), 2));
    AggiungiRiga(o, 6, QStringLiteral("Aborti provocati"), Numero(QStringLiteral("NumeroAbortiProvocati"), 2));
    o->addWidget(new QLabel(QStringLiteral("Note")), 7, 0, 1, 2);
    // The memo spans three columns, and column 2 stretches, so the notes take the full width and
    // the spare height.
    o->addWidget(Memo(QStringLiteral("NoteGravidanza")), 8, 0, 1, 3);
    o->setColumnStretch(2, 1);
    o->setRowStretch(8, 1);
    m_pagine->addTab(ostetrica, QStringLiteral("Ostetrica"));

    Prepara();
    resize(620, 440);
}

TfrmAnamnesiFisiologicaGenerale *ApriAnamnesiFisiologicaGenerale()
{
    // Without a current patient the form is not built, and the caller gets nullptr.
    if (!pazienteCorrente())
        return nullptr;
    return MostraFiglio<TfrmAnamnesiFisiologicaGenerale>([] { return new TfrmAnamnesiFisiologicaGenerale; });
}

TfrmAnamnesiOstetricaGinecologica *ApriAnamnesiOstetricaGinecologica()
{
    // The same check as above applies before the gynaecological-obstetric form is built.
    if (!pazienteCorrente())
        return nullptr;
    return MostraFiglio<TfrmAnamnesiOstetricaGinecologica>([] { return new TfrmAnamnesiOstetricaGinecologica; });
}
