/*
 * Turns pending prescriptions into printable output without widgets. For the SSN pad,
 * CostruisciListe splits each prescription's packs into slots. ModuliSSN then puts one-pack slots
 * that share a header two to a form, and gives each multi-pack slot a form of its own.
 * StampaRicetteSSN writes each form's header, five prescription lines, packs field and note fields
 * on a TUscitaSSN, and the counting functions run the same path but answer only the size.
 * PaginePersonali lays the non-SSN prescriptions out as text pages, and StampaRicettaLiberaSSN
 * prints a free-text form. Slots point back to their rows by IDTerapia, so every step must be
 * given the same row list.
 */
#include "modules/therapy/StampaRicette.h"

#include "data/CatalogoFarmaci.h"

#include <map>

namespace {
// Linear search for the first row with that IDTerapia; the pointer aims into righe and is null
// when no row matches.
const RigaRicetta *trova(const QList<RigaRicetta> &righe, int IDTerapia)
{
    for (const RigaRicetta &r : righe)
        if (r.IDTerapia == IDTerapia)
            return &r;
    return nullptr;
}

// What the header of a form prints of a prescription: two prescriptions share a form
// only when it is the same.
QString chiaveIntestazione(const RigaRicetta &r)
{
    // The first arg fills %1, the two-string arg fills %2 and %3, the last fills %4. Example:
    // Tipologia 0, TipoRicetta " ssn ", exemption "e01", Reddito false give "0|SSN|E01|0"; with
    // Reddito true the exemption is dropped and the key is "0|SSN||1", so income rows group
    // whatever their exemption.
    return QStringLiteral("%1|%2|%3|%4").arg(r.Tipologia).arg(r.TipoRicetta.trimmed().toUpper(),
                                               r.Reddito ? QString() : r.CodiceEsenzione.trimmed().toUpper())
        .arg(r.Reddito ? 1 : 0);
}

QString pezzi(int n) { return QString::number(n); }
}

QString NomeRicetta(const RigaRicetta &r, const QString &separatore)
{
    // Modalita 1 names the principle alone, 2 the principle then the product joined by separatore,
    // and 0 or any other value the product.
    switch (r.Modalita) {
    case 1: return r.NomePrincipio;
    case 2: return r.NomePrincipio + separatore + r.NomeProdotto;
    default: return r.NomeProdotto;
    }
}

ListeRicette CostruisciListe(const QList<RigaRicetta> &righe, int formatoNota)
{
    ListeRicette liste;
    for (const RigaRicetta &r : righe) {
        if (!r.RicettarioSSN)
            continue;
        // A principle-only slot holds at most two packs; a product slot holds its MassimoPezzi,
        // raised to 1 when zero or negative so the split loop always advances.
        const bool soloPrincipio = r.Modalita == 1;
        const int massimo = soloPrincipio ? 2 : qMax(1, r.MassimoPezzi);
        // Splits the packs greedily: five packs with a maximum of 2 give slots of 2, 2 and 1. A
        // row with NConfezioni of zero or less yields no slot.
        for (int a = r.NConfezioni; a > 0;) {
            TRicDaStampare s;
            s.IDTerapia = r.IDTerapia;
            s.Pezzi = qMin(a, massimo);
            a -= s.Pezzi;
            // Any index other than 2 becomes 1, keeping NoteAIFA[IndiceNota - 1] within the two
            // notes when the form is filled.
            s.IndiceNota = r.IndiceNota == 2 ? 2 : 1;
            // Principle-only slots carry no notes and no class.
            if (!soloPrincipio) {
                s.NoteAIFA[0] = FormattaNotaAIFA(r.Nota1, formatoNota);
                s.NoteAIFA[1] = FormattaNotaAIFA(r.Nota2, formatoNota);
                s.ClasseSelezionata = r.ClasseSelezionata;
            }
            (s.Pezzi == 1 ? liste.ListaRicette1Pezzo : liste.ListaRicettePiuPezzi).append(s);
        }
    }
    return liste;
}

QList<QList<TRicDaStampare>> ModuliSSN(const ListeRicette &liste, const QList<RigaRicetta> &righe)
{
    QList<QList<TRicDaStampare>> moduli;
    // The one-pack slots by header, each header in the order it first comes.
    QStringList ordine;
    // The map finds a header's group, while ordine keeps the first-seen order that the map's
    // sorted keys would lose. A slot whose row is missing falls into the empty-key group.
    std::map<QString, QList<TRicDaStampare>> gruppi;
    for (const TRicDaStampare &s : liste.ListaRicette1Pezzo) {
        const RigaRicetta *r = trova(righe, s.IDTerapia);
        const QString chiave = r ? chiaveIntestazione(*r) : QString();
        if (!gruppi.count(chiave))
            ordine << chiave;
        gruppi[chiave].append(s);
    }
    for (const QString &chiave : std::as_const(ordine)) {
        QList<TRicDaStampare> restano = gruppi[chiave];
        while (!restano.isEmpty()) {
            // Pairs the first remaining slot with the earliest later slot of another prescription.
            // Example: slots A, A, B under one header give the forms [A, B] and [A].
            QList<TRicDaStampare> modulo{restano.takeFirst()};
            // Two shares of one prescription (a product of one pack a form) never share a form.
            for (qsizetype i = 0; i < restano.size(); ++i)
                if (restano[i].IDTerapia != modulo.first().IDTerapia) {
                    modulo.append(restano.takeAt(i));
                    break;
                }
            moduli.append(modulo);
        }
    }
    // Multi-pack slots come after every one-pack form, one form each.
    for (const TRicDaStampare &s : liste.ListaRicettePiuPezzi)
        moduli.append({s});
    return moduli;
}

int ContaModuliSSN(const QList<RigaRicetta> &righe, int formatoNota)
{
    // Builds the whole form list only to count it.
    return int(ModuliSSN(CostruisciListe(righe, formatoNota), righe).size());
}

int StampaRicetteSSN(TUscitaSSN &u, const QList<RigaRicetta> &righe, const DatiIntestazioneSSN &dati,
                     const OpzioniSSN &opzioni, const QDate &oggi)
{
    const QList<QList<TRicDaStampare>> moduli = ModuliSSN(CostruisciListe(righe, opzioni.FormatoNota), righe);
    const QString xxx = QStringLiteral("XXX");
    for (qsizetype m = 0; m < moduli.size(); ++m) {
        if (m > 0)
            u.NuovaPagina();
        QString linee[5];
        QString codici[5];
        // "XXX" stays in any note field that no slot fills.
        QString note[2] = {xxx, xxx};
        QStringList diagnosi;
        int totale = 0;
        int p = 0;
        const RigaRicetta *prima = nullptr;
        for (const TRicDaStampare &s : moduli[m]) {
            const RigaRicetta *r = trova(righe, s.IDTerapia);
            // A slot whose row is gone prints nothing; a form with no readable row gets no header
            // or fields.
            if (!r)
                continue;
            if (!prima)
                prima = r;
            linee[p] += NomeRicetta(*r, QStringLiteral(" : ")) + QStringLiteral(" - ");
            if (r->Modalita != 1) {
                // All nine digits: the leading zeros are part of the code the pharmacy reads.
                codici[p] = r->CodiceProdotto > 0 ? CodiceAIC(r->CodiceProdotto) : QString();
                if (!s.ClasseSelezionata.trimmed().isEmpty())
                    linee[p] += QStringLiteral("Classe ") + s.ClasseSelezionata.trimmed() + QStringLiteral(" - ");
                const QString nota = s.NoteAIFA[s.IndiceNota - 1];
                if (!nota.isEmpty())
                    (note[0] == xxx ? note[0] : note[1]) = nota;
            }
            linee[p] += QStringLiteral(" Confezioni : ") + pezzi(s.Pezzi);
            ++p;
            if (!r->Posologia.trimmed().isEmpty())
                linee[p] += QStringLiteral("Posologia : ") + r->Posologia.trimmed() + QLatin1Char(' ');
            if (!r->Continuativa)
                linee[p] += QStringLiteral("x ") + QString::number(r->nGiorni) + QStringLiteral(" giorni ");
            if (!r->TestoAggiuntivo.trimmed().isEmpty())
                linee[p] += QStringLiteral(" - ") + r->TestoAggiuntivo.trimmed();
            ++p;
            // The packs field shows the sum over the form's slots; for example, two one-pack slots
            // print 2.
            totale += s.Pezzi;
            const QString d = r->Diagnosi.simplified();
            if (!d.isEmpty() && !diagnosi.contains(d))
                diagnosi << d;
        }
        if (!prima)
            continue;
        // Every form carries the diagnoses of its own prescriptions on its fifth line.
        linee[4] = diagnosi.join(QStringLiteral(" - "));
        StampaIntestazioneSSN(u, dati, opzioni, prima->Tipologia, 0, prima->TipoRicetta, prima->CodiceEsenzione,
                              prima->Reddito, oggi);
        // All five lines are written, unused ones empty; product codes go beside the name lines
        // only when the barcode option is on.
        for (int n = 0; n < 5; ++n)
            u.RigaPrescrizione(QStringLiteral("Prescrizione Linea %1").arg(n + 1), linee[n].trimmed(),
                               opzioni.CodiceABarreFarmaco ? codici[n] : QString());
        u.Campo(QStringLiteral("Confezioni o Prestazioni"), FormattaConfezioni(pezzi(totale), opzioni.FormatoConfezioni));
        u.Campo(QStringLiteral("Nota AIFA 1"), note[0]);
        u.Campo(QStringLiteral("Nota AIFA 2"), note[1]);
    }
    return int(moduli.size());
}

QStringList PaginePersonali(const QList<RigaRicetta> &righe)
{
    QStringList pagine;
    // Pass 0 takes every non-SSN row whose Tipologia is not 1 and pass 1 those with Tipologia 1,
    // so normal pages come first and the two kinds never share a page.
    for (int tipo : {0, 1}) {
        QString testo;
        int n = 0;
        // Closes the current page: repeatable pages get their closing line, and the counter
        // restarts.
        const auto chiudi = [&] {
            if (tipo == 1)
                testo += QStringLiteral("\nRICETTA RIPETIBILE");
            pagine << testo;
            testo.clear();
            n = 0;
        };
        for (const RigaRicetta &r : righe) {
            if (r.RicettarioSSN || (r.Tipologia == 1) != (tipo == 1))
                continue;
            if (!r.Diagnosi.trimmed().isEmpty())
                testo += r.Diagnosi.trimmed() + QLatin1Char('\n');
            testo += NomeRicetta(r, QStringLiteral(" : ")) + QStringLiteral(" - Confezioni : ") + pezzi(r.NConfezioni)
                     + QLatin1Char('\n');
            if (!r.Posologia.trimmed().isEmpty())
                testo += QStringLiteral("Posologia : ") + r.Posologia.trimmed() + QLatin1Char(' ');
            if (!r.Continuativa)
                testo += QStringLiteral("x ") + QString::number(r.nGiorni) + QStringLiteral(" giorni");
            if (!r.TestoAggiuntivo.trimmed().isEmpty())
                testo += QLatin1Char('\n') + r.TestoAggiuntivo.trimmed();
            testo += QStringLiteral("\n\n");
            // Example: ten normal and three repeatable rows give pages of 8, 2 and 3
            // prescriptions; with no matching rows there is no page.
            if (++n == RicettePerPagina)
                chiudi();
        }
        if (n > 0)
            chiudi();
    }
    return pagine;
}

int ContaPaginePersonali(const QList<RigaRicetta> &righe) { return int(PaginePersonali(righe).size()); }

void StampaRicettaLiberaSSN(TUscitaSSN &u, const RicettaLibera &r, const DatiIntestazioneSSN &dati,
                            const OpzioniSSN &opzioni, const QDate &oggi)
{
    // Unlike the listed prescriptions, which pass 0, the free form passes its own priority to the
    // header.
    StampaIntestazioneSSN(u, dati, opzioni, r.Tipologia, r.Priorita, r.TipoRicetta, r.CodiceEsenzione, r.Reddito, oggi);
    const QStringList righe = DisponiTestoLibero(u, r.Testo);
    // Each line answered by DisponiTestoLibero goes, in order, to the prescription line of the
    // same number.
    for (qsizetype i = 0; i < righe.size(); ++i)
        u.RigaLibera(QStringLiteral("Prescrizione Linea %1").arg(i + 1), righe[i]);
    // The packs field is left untouched when nothing was typed.
    if (!r.Confezioni.trimmed().isEmpty())
        u.Campo(QStringLiteral("Confezioni o Prestazioni"), r.Confezioni.trimmed());
}
