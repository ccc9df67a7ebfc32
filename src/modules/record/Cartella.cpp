/*
 * Helpers for clinical problems. They give the colour of a state name and the age at onset, with
 * its text. They also build the state filter, tell whether any hospital stay data is filled in,
 * and move a problem to the remote anamnesis. The move appends a row, copies the fields, then
 * deletes the problem. Any failure removes the appended row.
 */
#include "modules/record/Cartella.h"

#include "core/UCommon.h"

QColor ColoreStato(const QString &descrizioneStato)
{
    // The comparison is exact and case-sensitive; any other text, including empty, is black.
    if (descrizioneStato == QLatin1String("Attivo"))
        return QColor(Qt::red);
    if (descrizioneStato == QLatin1String("Cronico"))
        return QColor(Qt::blue);
    return QColor(Qt::black);
}

void EtaInsorgenza(const QDate &nascita, const QDate &insorgenza, int &anni, int &mesi)
{
    anni = EtaInAnni(nascita, insorgenza);
    mesi = MesiDifferenza(nascita, insorgenza);
}

QString TestoEtaInsorgenza(int anni, int mesi)
{
    QString testo;
    // For example, (2, 3) gives "2 Anni e 3 Mesi", (0, 5) gives "5 Mesi", and (0, 0) gives an
    // empty string.
    if (anni > 0)
        testo = QString::number(anni) + QStringLiteral(" Anni");
    if (anni > 0 && mesi > 0)
        testo += QStringLiteral(" e ");
    if (mesi > 0)
        testo += QString::number(mesi) + QStringLiteral(" Mesi");
    return testo;
}

RecordSet::Predicate FiltroStati(bool risolto, bool attivo, bool cronico)
{
    // The flags are captured by value. Rows with any other `IDStato` are always rejected.
    return [risolto, attivo, cronico](const RecordSet::Row &r) {
        switch (r.value(QStringLiteral("IDStato")).toInt()) {
        case spRisolto:
            return risolto;
        case spAttivo:
            return attivo;
        case spCronico:
            return cronico;
        default:
            return false;
        }
    };
}

bool FlagRicovero(const DatiRicovero &d)
{
    // Either date being present is enough.
    if (d.dataIngresso || d.dataDimissioni)
        return true;
    // Text that is only whitespace does not count as filled in.
    for (const QString *t : {&d.comune, &d.diagnosi, &d.nomeMedico, &d.cognomeMedico, &d.telefono, &d.letteraDimissioni})
        if (!t->trimmed().isEmpty())
            return true;
    // A null department, or department 0, means no department.
    return !d.reparto.isNull() && d.reparto.toInt() != 0;
}

bool SpostaInAnamnesiRemota(RecordSet &problemi, RecordSet &remota, int IDPaziente, const QDate &nascita, QString *errore)
{
    auto fallito = [&](const RecordSet &rs) {
        if (errore)
            *errore = rs.lastError();
        return false;
    };
    if (!problemi.hasCurrent())
        return fallito(problemi);
    // The onset date is read before `append` changes the record sets.
    const QDate insorgenza = problemi.valueDate(QStringLiteral("DataInsorgenza"));
    if (!remota.append())
        return fallito(remota);
    bool ok = remota.setValue(QStringLiteral("IDPaziente"), IDPaziente)
              && remota.setValue(QStringLiteral("IDStato"), int(spRisolto))
              && remota.setValue(QStringLiteral("Note"), problemi.value(QStringLiteral("Note")))
              && remota.setValue(QStringLiteral("Codice_CIM"), problemi.value(QStringLiteral("IDCodiceCIM")));
    // The onset age is written only when both dates are valid; otherwise those columns get no
    // value.
    if (ok && insorgenza.isValid() && nascita.isValid()) {
        int anni = 0, mesi = 0;
        EtaInsorgenza(nascita, insorgenza, anni, mesi);
        ok = remota.setValue(QStringLiteral("Eta_insorgenza_AA"), anni)
             && remota.setValue(QStringLiteral("Eta_insorgenza_MM"), mesi);
    }
    // The problem is deleted only after every write succeeded. If that delete fails, the new
    // remote row is dropped, so the problem is never in both tables.
    if (ok && !problemi.deleteCurrent()) {
        remota.deleteCurrent();
        return fallito(problemi);
    }
    if (!ok) {
        // The error is read before `deleteCurrent`, which might replace it.
        const QString motivo = remota.lastError();
        remota.deleteCurrent();
        if (errore)
            *errore = motivo;
    }
    return ok;
}
