/*
 * Edits one allergy record of the RecordSet it is given, within FormModifica's load, validate and
 * write cycle. The category decides how the allergen is chosen. Categories 1 to 3 show a read-only
 * name and a "..." button that opens a drug search, a principle picker or an ATC class prompt.
 * Other categories show a combo of that category's allergens. Changing category clears the
 * allergen, each choice is written straight to the record and marks the form modified, and signal
 * blockers keep the loading steps from running those change handlers.
 */
#include "modules/therapy/UModificaAnamnesiAllergologica.h"

#include "data/UDatiStile.h"
#include "modules/therapy/Allergeni.h"
#include "modules/therapy/ControlliTerapia.h"
#include "modules/therapy/DatiTerapie.h"
#include "modules/therapy/USelezionaPrincipioAttivo.h"
#include "ui/CampiCollegati.h"
#include "ui/CampoData.h"
#include "ui/MessaggioDialogo.h"
#include "ui/Servizi.h"
#include "ui/UCommonUI.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QInputDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>



TfrmModificaAnamnesiAllergologica::TfrmModificaAnamnesiAllergologica(RecordSet *allergie, bool nuovo, QWidget *parent)
    : FormModifica(allergie, nuovo, parent), m_categoria(new QComboBox(this)), m_allergeni(new QComboBox(this)),
      m_reazione(new QComboBox(this)), m_allergene(new QLineEdit(this)), m_ellissi(Pulsante(this, "btAllergene", QStringLiteral("..."))),
      m_allergia(new QRadioButton(QStringLiteral("Allergia"), this)),
      m_intolleranza(new QRadioButton(QStringLiteral("Intolleranza"), this)), m_insorgenza(new CampoData(this)),
      m_fine(new CampoData(this))
{
    setObjectName(QStringLiteral("frmModificaAnamnesiAllergologica"));
    setWindowTitle(QStringLiteral("Dati Anamnesi Allergologica"));
    m_categoria->setObjectName(QStringLiteral("cbCategoria"));
    m_allergeni->setObjectName(QStringLiteral("cbAllergene"));
    m_reazione->setObjectName(QStringLiteral("cbReazione"));
    // The "campo" property names the record field each widget is paired with.
    m_reazione->setProperty("campo", QStringLiteral("IDReazione"));
    m_allergene->setObjectName(QStringLiteral("edAllergene"));
    m_allergene->setReadOnly(true);
    m_ellissi->setFixedWidth(30);
    m_allergia->setObjectName(QStringLiteral("rbAllergia"));
    m_intolleranza->setObjectName(QStringLiteral("rbIntolleranza"));
    m_insorgenza->setObjectName(QStringLiteral("edInsorgenza"));
    m_insorgenza->setProperty("campo", QStringLiteral("DataInsorgenza"));
    m_fine->setObjectName(QStringLiteral("edDataFine"));
    m_fine->setProperty("campo", QStringLiteral("DataFine"));
    auto *note = new QLineEdit(this);
    note->setObjectName(QStringLiteral("DBNote"));
    // Notes are limited to fifty characters.
    note->setMaxLength(50);
    RiempiLista(m_categoria, QStringLiteral("ListaCategorieAllergie"), false);
    RiempiLista(m_reazione, QStringLiteral("ListaReazioniAllergie"), true);

    auto *f = new QFormLayout;
    f->addRow(QStringLiteral("Categoria"), m_categoria);
    auto *r = new QHBoxLayout;
    r->addWidget(m_allergene);
    r->addWidget(m_ellissi);
    r->addWidget(m_allergeni);
    f->addRow(QStringLiteral("Allergene"), r);
    f->addRow(QStringLiteral("Reazione"), m_reazione);
    auto *tipo = new QHBoxLayout;
    tipo->addWidget(m_allergia);
    tipo->addWidget(m_intolleranza);
    f->addRow(QStringLiteral("Tipo"), tipo);
    f->addRow(QStringLiteral("Insorgenza"), m_insorgenza);
    f->addRow(QStringLiteral("Data fine"), m_fine);
    f->addRow(QStringLiteral("Note"), note);
    auto *l = new QVBoxLayout(this);
    l->addLayout(f);
    l->addLayout(PulsantiConfermaAnnulla(this));
    // A new record starts as an allergy rather than an intolerance.
    if (nuovo)
        Tabella()->setBool(QStringLiteral("Allergia"), true);
    connect(m_ellissi, &QPushButton::clicked, this, &TfrmModificaAnamnesiAllergologica::ScegliAllergene);
    connect(m_categoria, &QComboBox::currentIndexChanged, this, &TfrmModificaAnamnesiAllergologica::cambioCategoria);
    // An index below 0 means no allergen is selected, and nothing is written.
    connect(m_allergeni, &QComboBox::currentIndexChanged, this, [this] {
        if (m_allergeni->currentIndex() < 0)
            return;
        Tabella()->setValue(QStringLiteral("IDAllergene"), m_allergeni->currentData());
        SegnaModificato();
    });
    Prepara();
    ValidaAllUscita(m_insorgenza);
    resize(520, minimumSizeHint().height());
}

void TfrmModificaAnamnesiAllergologica::CaricaCampi()
{
    FormModifica::CaricaCampi();
    const bool allergia = Tabella()->valueBool(QStringLiteral("Allergia"));
    m_allergia->setChecked(allergia);
    m_intolleranza->setChecked(!allergia);
    // Blocked so that showing the stored category does not run cambioCategoria, which would clear
    // the allergen being loaded.
    const QSignalBlocker silenzio(m_categoria);
    ImpostaLista(m_categoria, Tabella()->value(QStringLiteral("IDCategoria")));
    mostraAllergene();
}

void TfrmModificaAnamnesiAllergologica::mostraAllergene()
{
    const int categoria = Tabella()->value(QStringLiteral("IDCategoria")).toInt();
    // Categories 1 to 3 use the name box and button; any other category uses the list.
    const bool testo = categoria >= 1 && categoria <= 3;
    m_allergene->setVisible(testo);
    m_ellissi->setVisible(testo);
    m_allergeni->setVisible(!testo);
    m_allergene->setText(testo ? NomeAllergene(categoria, Tabella()->value(QStringLiteral("IDAllergene")),
                                               Tabella()->value(QStringLiteral("ClasseATC")).toString())
                               : QString());
    // Blocked so that clearing and refilling the list neither writes IDAllergene nor marks the
    // form modified.
    const QSignalBlocker silenzio(m_allergeni);
    m_allergeni->clear();
    if (testo)
        return;
    QString errore;
    const auto allergeni = DatiTerapie::Allergeni(DBLookups(), categoria, &errore);
    // After a failed read the error is reported and the list stays empty.
    if (LetturaRiuscita(allergeni.has_value(), QStringLiteral("gli allergeni della categoria"), errore))
        for (const auto &[id, nome] : *allergeni)
            m_allergeni->addItem(nome, id);
    // findData gives -1 when the stored allergen is not in the list, which leaves no selection.
    m_allergeni->setCurrentIndex(m_allergeni->findData(Tabella()->value(QStringLiteral("IDAllergene"))));
}

void TfrmModificaAnamnesiAllergologica::cambioCategoria()
{
    Tabella()->setValue(QStringLiteral("IDCategoria"), ValoreLista(m_categoria));
    // The previous allergen and ATC class belong to the old category, so both are reset.
    Tabella()->setValue(QStringLiteral("IDAllergene"), 0);
    Tabella()->setValue(QStringLiteral("ClasseATC"), QString());
    SegnaModificato();
    mostraAllergene();
}

void TfrmModificaAnamnesiAllergologica::ScegliAllergene()
{
    RecordSet *t = Tabella();
    switch (t->value(QStringLiteral("IDCategoria")).toInt()) {
    case 1: {
        TServiziFarmaci *farmaci = Servizi::Farmaci();
        qint64 codice = 0;
        QString nome;
        // Without the service, or when the search is cancelled, the record is unchanged. Only the
        // code is stored; mostraAllergene looks the name up again.
        if (!farmaci || !farmaci->SelezionaFarmaco(m_allergene->text().trimmed(), &codice, &nome))
            return;
        t->setValue(QStringLiteral("IDAllergene"), codice);
        break;
    }
    case 2: {
        // The principles are those of the drug catalogue.
        int codice = t->value(QStringLiteral("IDAllergene")).toInt();
        QString nome;
        if (!SelezionaPrincipioAttivo(codice, nome, this))
            return;
        t->setValue(QStringLiteral("IDAllergene"), codice);
        break;
    }
    case 3: {
        bool ok = false;
        const QString testo = QInputDialog::getText(this, QStringLiteral("Seleziona una classe ATC"), QStringLiteral("Classe ATC"),
                                                    QLineEdit::Normal, t->value(QStringLiteral("ClasseATC")).toString(), &ok);
        if (!ok || testo.trimmed().isEmpty())
            return;
        QString messaggio;
        // ControllaClasseATC answers the class to store, or fills a message that is shown when the
        // text is rejected.
        const std::optional<QString> classe = ControllaClasseATC(DBCartella(), testo, &messaggio);
        if (!classe) {
            MessaggioDialogo(messaggio, mtAttenzione, mbOK);
            return;
        }
        t->setValue(QStringLiteral("ClasseATC"), *classe);
        // An ATC allergy keeps its allergen in ClasseATC, so the ID is zeroed.
        t->setValue(QStringLiteral("IDAllergene"), 0);
        break;
    }
    default:
        // List categories pick their allergen in the combo, not through this button.
        return;
    }
    // Reached only after one of the three cases has stored a choice.
    SegnaModificato();
    mostraAllergene();
}

bool TfrmModificaAnamnesiAllergologica::Valida()
{
    // By short-circuit, the end date is written only when writing the onset date answered true.
    return ScriviData(m_insorgenza, Tabella()) && ScriviData(m_fine, Tabella());
}

void TfrmModificaAnamnesiAllergologica::ScriviCampi()
{
    FormModifica::ScriviCampi();
    // The type is written after the base fields, and an intolerance is stored as Allergia false.
    Tabella()->setBool(QStringLiteral("Allergia"), m_allergia->isChecked());
}
