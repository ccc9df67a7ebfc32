/*
 * Shows the current patient's vaccinations in a read-only, colour-coded grid and opens the edit
 * form on a row. The constructor first adds rows for the vaccines the patient lacks. It then opens
 * the list, adds computed columns for the state text, the age at the dose and the dose count, and
 * sorts the rows by vaccine name. modifica runs the edit form and, when the form is confirmed,
 * refreshes the list so that the looked-up counts are read again. ApriVaccinazioni shows the
 * single list and can jump from an administration key to its vaccination.
 */
#include "modules/record/UVaccinazioni.h"
#include "data/PazienteAperto.h"
#include "ui/PazienteCorrente.h"
#include "ui_UVaccinazioni.h"

#include "modules/record/UModificaVaccinazione.h"
#include "modules/record/Vaccinazioni.h"
#include "core/UCommon.h"
#include "core/UGlobal.h"
#include "data/RecordSetModel.h"
#include "data/UDatiStile.h"
#include "ui/Aiuto.h"
#include "ui/CampiCollegati.h"
#include "ui/FinestraPrincipale.h"
#include "ui/Griglia.h"
#include "ui/MessaggioDialogo.h"
#include "ui/UCommonUI.h"

#include <QColor>

using namespace Vaccinazioni;

namespace {
// Done blue; otherwise a mandatory vaccination red; the others black.
class ModelloVaccinazioni : public RecordSetModel
{
public:
    using RecordSetModel::RecordSetModel;
    // Only the foreground colour is computed here. The state is tested first, so a mandatory
    // vaccination that has been done shows blue, not red.
    QVariant data(const QModelIndex &index, int role) const override
    {
        if (role == Qt::ForegroundRole && index.isValid()) {
            const RecordSet::Row r = recordSet()->rowAt(index.row());
            if (r.value(QStringLiteral("Stato")).toInt() == svEffettuata)
                return QColor(Qt::blue);
            return r.value(QStringLiteral("Obbligatorio")).toInt() != 0 ? QColor(Qt::red) : QColor(Qt::black);
        }
        return RecordSetModel::data(index, role);
    }
};
}

TfrmVaccinazioni::TfrmVaccinazioni(QWidget *parent)
    : FormLista(parent), ui(new Ui::TfrmVaccinazioni), m_vaccinazioni(new RecordSet(this))
{
    ui->setupUi(this);
    setObjectName(QStringLiteral("frmVaccinazioni"));
    Aiuto::ImpostaArgomento(this, 66);
    const int paziente = TPazienteCorrente::Istanza()->IDPaziente();
    // The birth date is read only when frmDatiStile exists and the patient is found. Otherwise
    // m_nascita stays invalid and the "Eta" column stays empty.
    if (frmDatiStile && DatiPaziente().PazienteTrovato())
        m_nascita = DaISO(DatiPaziente().CampoPaziente(QStringLiteral("Data_nascita")).toString());

    // A vaccine added to the list reaches every patient the next time the list opens.
    if (QString errore; !AggiungiMancanti(DBCartella(), paziente, nullptr, &errore))
        MessaggioDialogo(QStringLiteral("Impossibile aggiungere le vaccinazioni mancanti: ") + errore, mtErrore, mbOK);

    m_vaccinazioni->setObjectName(QStringLiteral("TABVaccinazioni"));
    // A failed read is handed to LetturaRiuscita; the list is set up all the same.
    LetturaRiuscita(ApriElencoVaccinazioni(m_vaccinazioni, paziente), m_vaccinazioni);
    m_vaccinazioni->addCalculatedField(QStringLiteral("StatoStr"), [](const RecordSet::Row &r) {
        return QVariant(TestoStato(r.value(QStringLiteral("Stato")).toInt()));
    });
    // The birth date is copied into a local so the lambda captures the value itself rather than
    // this.
    const QDate nascita = m_nascita;
    m_vaccinazioni->addCalculatedField(QStringLiteral("Eta"), [nascita](const RecordSet::Row &r) {
        const QDate d = r.date(QStringLiteral("DataEffettuata"));
        return QVariant(d.isValid() && nascita.isValid() ? TestoEta(nascita, d) : QString());
    });
    // The doses given against those of the plan's course.
    m_vaccinazioni->addCalculatedField(QStringLiteral("Dosi"), [](const RecordSet::Row &r) {
        // "Somministrate" is the looked-up count of administrations. For example, 2 given against
        // a plan of 3 shows "2 di 3". A NumeroDosi of 0 or null shows just "2".
        const int date = r.value(QStringLiteral("Somministrate")).toInt();
        const int piano = r.value(QStringLiteral("NumeroDosi")).toInt();
        return QVariant(piano > 0 ? QStringLiteral("%1 di %2").arg(date).arg(piano) : QString::number(date));
    });
    m_vaccinazioni->setSort(QStringLiteral("Vaccinazione"));
    m_vaccinazioni->first();
    ImpostaTabelle({m_vaccinazioni});

    auto *modello = new ModelloVaccinazioni(m_vaccinazioni, this);
    // The grid never edits rows; every change goes through TfrmModificaVaccinazione.
    modello->setReadOnly(true);
    modello->addColumn(QStringLiteral("Vaccinazione"), QStringLiteral("Vaccinazione"));
    modello->addColumn(QStringLiteral("StatoStr"), QStringLiteral("Stato"));
    modello->addColumn(QStringLiteral("DataEffettuata"), QStringLiteral("Data"), RecordSetModel::Kind::Date);
    modello->addColumn(QStringLiteral("Eta"), QStringLiteral("Età"));
    modello->addColumn(QStringLiteral("Obbligatorio"), QStringLiteral("Obb."), RecordSetModel::Kind::Check);
    modello->addColumn(QStringLiteral("Dosi"), QStringLiteral("Dosi"));
    PreparaGriglia(ui->grVaccinazioni, modello, [this] { Apri(); });
    connect(ui->SBApri, &QPushButton::clicked, this, &TfrmVaccinazioni::Apri);
}

TfrmVaccinazioni::~TfrmVaccinazioni() { delete ui; }

// Key 0 opens the form on the vaccination without a particular administration.
void TfrmVaccinazioni::Apri()
{
    if (m_vaccinazioni->hasCurrent())
        modifica(0);
}

void TfrmVaccinazioni::modifica(qint64 IDSomministrazione)
{
    TfrmModificaVaccinazione f(m_vaccinazioni, m_nascita, IDSomministrazione, this);
    CentraForm(&f);
    f.exec();
    // An unconfirmed form changes nothing here. When it is confirmed, the lookup cache is cleared
    // before refresh so the "Somministrate" counts are queried afresh rather than served from the
    // cache.
    if (f.Confermato()) {
        // The counts of doses and the order by name, as written.
        m_vaccinazioni->clearLookupCache();
        m_vaccinazioni->refresh();
    }
}

bool TfrmVaccinazioni::ApriSomministrazione(qint64 IDSomministrazione)
{
    const int paziente = TPazienteCorrente::Istanza()->IDPaziente();
    QString errore;
    const std::optional<QVariant> vaccinazione = VaccinazioneDiSomministrazione(IDSomministrazione, paziente, &errore);
    // Fails in three cases: the read fails (reported through LetturaRiuscita), the administration
    // belongs to another patient (invalid value), or its vaccination is not among the list's rows.
    // In each case no form opens.
    if (!LetturaRiuscita(vaccinazione.has_value(), QStringLiteral("la somministrazione"), errore) || !vaccinazione->isValid()
        || !m_vaccinazioni->locate(QStringLiteral("IDVaccinazione"), *vaccinazione))
        return false;
    modifica(IDSomministrazione);
    return true;
}

TfrmVaccinazioni *ApriVaccinazioni(qint64 IDSomministrazione)
{
    // A list that has just closed (its frame goes at the next turn of the event loop)
    // is not used again: a form opened over it would go with it.
    if (TfrmVaccinazioni *chiusa = FiglioAperto<TfrmVaccinazioni>(); chiusa && chiusa->isHidden())
        return nullptr;
    // MostraFiglio is given the factory for the list and may answer null, which the next line
    // allows for.
    auto *lista = MostraFiglio<TfrmVaccinazioni>([] { return new TfrmVaccinazioni; });
    // Keys of 0 or below only show the list.
    if (lista && IDSomministrazione > 0)
        lista->ApriSomministrazione(IDSomministrazione);
    return lista;
}
