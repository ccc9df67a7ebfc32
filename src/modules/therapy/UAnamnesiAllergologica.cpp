/*
 * Lists the current patient's allergies and intolerances through a ListaCartella recordset, with
 * calculated fields for the type, the allergen's name and a match against a drug.
 * ImpostaModalitaVerifica stores the drug and turns verification on before filtering, because the
 * AllergicoAlFarmaco field reads m_verifica and m_farmaco. It then shows a red warning and keeps
 * only the matching rows. Edits go through TfrmModificaAnamnesiAllergologica on the same
 * recordset, and in verification each edit or deletion closes the window once no match remains.
 */
#include "modules/therapy/UAnamnesiAllergologica.h"

#include "core/UGlobal.h"
#include "data/UDatiStile.h"
#include "modules/therapy/Allergeni.h"
#include "modules/therapy/DatiTerapie.h"
#include "modules/therapy/UModificaAnamnesiAllergologica.h"
#include "ui/CampiCollegati.h"
#include "ui/FinestraPrincipale.h"
#include "ui/MessaggioDialogo.h"
#include "ui/PazienteCorrente.h"

#include <QLabel>
#include <QVBoxLayout>

TfrmAnamnesiAllergologica::TfrmAnamnesiAllergologica(QWidget *parent) : ListaCartella(parent)
{
    RecordSet *rs = CreaStandard(QStringLiteral("frmAnamnesiAllergologica"), QStringLiteral("Anamnesi Allergologica"), 6,
                                 QStringLiteral("AnamnesiAllergologica"), QStringLiteral("TABAnamnesiAllergologica"));
    // New rows start in category 1, the category the edit form treats as a drug.
    rs->setDefaultValue(QStringLiteral("IDCategoria"), 1);
    rs->addCalculatedField(QStringLiteral("AllergiaStr"), [](const RecordSet::Row &r) {
        return QVariant(r.value(QStringLiteral("Allergia")).toInt() ? QStringLiteral("Allergia") : QStringLiteral("Intolleranza"));
    });
    rs->addCalculatedField(QStringLiteral("Allergene"), [](const RecordSet::Row &r) {
        return QVariant(NomeAllergene(r.value(QStringLiteral("IDCategoria")).toInt(), r.value(QStringLiteral("IDAllergene")),
                                      r.value(QStringLiteral("ClasseATC")).toString()));
    });
    // Outside verification no row matches, so the field is false there.
    rs->addCalculatedField(QStringLiteral("AllergicoAlFarmaco"), [this](const RecordSet::Row &r) {
        if (!m_verifica)
            return QVariant(false);
        AllergiaPaziente a;
        a.Categoria = r.value(QStringLiteral("IDCategoria")).toInt();
        a.Allergene = r.value(QStringLiteral("IDAllergene")).toLongLong();
        a.ClasseATC = r.value(QStringLiteral("ClasseATC")).toString();
        // An allergy with a non-blank end date counts as closed.
        a.Chiusa = !r.value(QStringLiteral("DataFine")).toString().trimmed().isEmpty();
        // For a drug allergy the allergen is a product code, so the drug is read to get its
        // principle for the comparison.
        if (a.Categoria == 1) {
            const std::optional<FarmacoInEsame> allergene = LeggiFarmacoInEsame(DBCartella(), a.Allergene, 0);
            // An allergy whose drug could not be read stays in sight.
            if (!allergene)
                return QVariant(!a.Chiusa);
            a.PrincipioAllergene = allergene->Principio;
        }
        return QVariant(AllergicoAlFarmaco(a, m_farmaco));
    });
    AggiungiDescrizioneLista(rs, QStringLiteral("Categoria"), QStringLiteral("IDCategoria"), QStringLiteral("ListaCategorieAllergie"));
    AggiungiDescrizioneLista(rs, QStringLiteral("Reazione"), QStringLiteral("IDReazione"), QStringLiteral("ListaReazioniAllergie"));
    auto *modello = new RecordSetModel(rs, this);
    modello->addColumn(QStringLiteral("AllergiaStr"), QStringLiteral("Tipo"));
    modello->addColumn(QStringLiteral("Categoria"), QStringLiteral("Categoria"));
    modello->addColumn(QStringLiteral("Allergene"), QStringLiteral("Allergene"));
    modello->addColumn(QStringLiteral("Reazione"), QStringLiteral("Reazione"));
    // The two texts are the message for no selection and the confirmation before deleting.
    Prepara(modello, {QStringLiteral("Nessuna allergia selezionata!"), QStringLiteral("Vuoi eliminare l'allergia selezionata ?")});
    ModificatoDopoOgniModifica();
    m_avviso = new QLabel(this);
    m_avviso->setObjectName(QStringLiteral("lbAvviso"));
    m_avviso->setWordWrap(true);
    m_avviso->setStyleSheet(QStringLiteral("color: red; font-weight: bold;"));
    m_avviso->hide();
    // The warning goes above the list only when the layout is a vertical box; it stays hidden
    // until verification starts.
    if (auto *l = qobject_cast<QVBoxLayout *>(layout()))
        l->insertWidget(0, m_avviso);
}

void TfrmAnamnesiAllergologica::ImpostaModalitaVerifica(qint64 prodotto)
{
    QString errore;
    const std::optional<FarmacoInEsame> farmaco = LeggiFarmacoInEsame(DBCartella(), prodotto, 0, &errore);
    // When the drug cannot be read, LetturaRiuscita takes the error and the window is left as it
    // was.
    if (LetturaRiuscita(farmaco.has_value(), QStringLiteral("il farmaco da verificare"), errore))
        ImpostaModalitaVerifica(*farmaco);
}

void TfrmAnamnesiAllergologica::ImpostaModalitaVerifica(const FarmacoInEsame &farmaco)
{
    // Both must be set before the filter below, whose AllergicoAlFarmaco field reads them.
    m_farmaco = farmaco;
    m_verifica = true;
    const QString paziente = TPazienteCorrente::Istanza()->Nominativo();
    QString errore;
    const std::optional<QList<AllergiaCorrispondente>> allergie = AllergieCorrispondentiNominate(
        DBCartella(), DBLookups(), TPazienteCorrente::Istanza()->IDPaziente(), farmaco, &errore);
    // A warning whose allergies could not be named still warns; the list below shows them.
    m_avviso->setText(TestoVerificaAllergie(farmaco, paziente, allergie.value_or(QList<AllergiaCorrispondente>())));
    m_avviso->show();
    setWindowTitle(QStringLiteral("Possibile allergia rilevata per il farmaco ") + farmaco.Nome);
    // Only rows whose calculated match is true stay visible.
    Tabella()->setFilter([](const RecordSet::Row &r) { return r.value(QStringLiteral("AllergicoAlFarmaco")).toBool(); });
}

FormModifica *TfrmAnamnesiAllergologica::CreaModifica(bool nuovo)
{
    // The edit form works on this list's own recordset.
    return new TfrmModificaAnamnesiAllergologica(Tabella(), nuovo, this);
}

void TfrmAnamnesiAllergologica::DopoModifica(bool confermato)
{
    Q_UNUSED(confermato);
    if (!m_verifica)
        return;
    // Refreshes the filtered table, then closes the window if no matching allergy remains.
    Tabella()->refresh();
    chiudiSeVuota();
}

// In verification the last match deleted leaves nothing to show.
void TfrmAnamnesiAllergologica::DopoEliminazione()
{
    if (m_verifica)
        chiudiSeVuota();
}

void TfrmAnamnesiAllergologica::chiudiSeVuota()
{
    // Verification shows the matching allergies only: with none left it writes and closes.
    if (Tabella()->isEmpty()) {
        MessaggioDialogo(QStringLiteral("Nessuna allergia da visualizzare"), mtPersonalizzato, mbOK);
        Conferma();
    }
}

TfrmAnamnesiAllergologica *ApriAnamnesiAllergologica()
{
    // MostraFiglio receives a factory that builds the window.
    return MostraFiglio<TfrmAnamnesiAllergologica>([] { return new TfrmAnamnesiAllergologica; });
}
