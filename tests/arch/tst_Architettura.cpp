/*
 * Checks the program's layering rules by reading the sources as plain text. Each #include
 * directive in C++ files, and each header named in Qt Designer .ui files, is resolved either to a
 * file under src/ or to a header in Qt's include folder, then judged by the layer and module of
 * both ends. PostoDi maps a path to its layer and module. LeggiModuli and ErroriDichiarazione read
 * and check the module order and uses declared in modules/CMakeLists.txt. RegoleInclusione judges
 * one include (Giudica) or one line of a form (GiudicaRiga), and Scansiona walks a whole tree,
 * feeding every file's lines to both judges and gathering file:line messages. The test class
 * builds a small conforming tree in a temporary folder once, checks single verdicts against it,
 * scans copies that break the rules, and finally scans the real sources.
 */
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

#include <algorithm>
#include <memory>

#if !defined(VELMORA_SRC_DIR) || !defined(VELMORA_QT_INCLUDE_DIR)
#error "the build passes the source folder and Qt's include folder"
#endif

// Layers point down: a file includes only its own layer and those below it, a module
// only the modules it declares it uses (never their forms), and a layer only its Qt
// modules. The forms of the modules and of ui hold no SQL: no QSqlQuery, no statement.
namespace {

// The order is the ranking of layers: GiudicaNostro compares enumerators with >, so an include is
// upward when its target comes later (Core lowest, App highest). Fuori sits last but is reported
// before any comparison, and NomeLivello indexes its names by this same order, so a new layer
// needs its name at the same place.
enum class Livello { Core, Data, Print, Ui, Moduli, App, Fuori };

QString NomeLivello(Livello l)
{
    // One name per enumerator in declaration order; int(l) picks it, e.g. Livello::Print is 2 and
    // gives "print".
    static const char *const nomi[] = {"core", "data", "print", "ui", "modules", "app", "fuori dai livelli"};
    return QString::fromLatin1(nomi[int(l)]);
}

// A file's place: its layer and, for the Moduli layer only, the area folder; the default is
// outside every layer with no module.
struct Posto
{
    Livello livello = Livello::Fuori;
    QString modulo;   // the area of modules/<area>/
};

// Where a file (path from src/) belongs.
Posto PostoDi(const QString &file)
{
    // Example: "modules/record/Cartella.h" splits into three parts and gives {Moduli, "record"};
    // "core/Base.h" gives {Core, ""}.
    const QStringList parti = file.split(u'/');
    // A file directly in src/ has one part and belongs to no layer.
    if (parti.size() < 2)
        return {};
    // modules/ needs an area folder and a file below it: "modules/CMakeLists.txt" has only two
    // parts and is outside every layer.
    if (parti[0] == u"modules")
        return parti.size() > 2 ? Posto{Livello::Moduli, parti[1]} : Posto{};
    // The companion editor is a program of its own, like app.
    static const QHash<QString, Livello> livelli{{"core", Livello::Core}, {"data", Livello::Data},
                                                 {"print", Livello::Print}, {"ui", Livello::Ui},
                                                 {"app", Livello::App}, {"wordprocessor", Livello::App}};
    // Any other first folder is missing from the table and falls to Fuori, which Giudica reports
    // for an including file and GiudicaNostro for an included one.
    return {livelli.value(parti[0], Livello::Fuori), {}};
}

// Below ui a layer links only some Qt modules; ui and above may use any.
bool PuoUsare(Livello l, const QString &moduloQt)
{
    // Each list extends the previous one, so print may include QtSql headers as data may; the
    // names are folder names under Qt's include directory, the same strings ModuliQt returns.
    static const QStringList core{"QtCore"}, data{"QtCore", "QtSql"}, print{"QtCore", "QtSql", "QtGui", "QtPrintSupport"};
    switch (l) {
    case Livello::Core: return core.contains(moduloQt);
    case Livello::Data: return data.contains(moduloQt);
    case Livello::Print: return print.contains(moduloQt);
    // Ui, Moduli and App take any module; Fuori also lands here, but Giudica rejects such a file
    // before asking.
    default: return true;
    }
}

// The judgement of one include or one line: tipo Ammesso with an empty motivo means allowed, every
// other tipo comes with an Italian message, and the tests check that the two go together.
struct Verdetto
{
    enum Tipo { Ammesso, VersoLAlto, ControOrdineModuli, ModuloQtVietato, FuoriDaiLivelli, FormDiAltroModulo, SqlInForm };
    Tipo tipo = Ammesso;
    QString motivo;
};

// The modules and the modules each one uses, declared once, in src/modules/CMakeLists.txt:
// set(VELMORA_ORDINE_MODULI a b c) and set(VELMORA_USA_c a).
struct Moduli
{
    // Module names in declared order; a module may use only names before it.
    QStringList ordine;
    // Key: a module's name; value: the modules it declares it uses. A set(VELMORA_USA_x) with
    // nothing after the name still creates the key with an empty list, and two sets for one name
    // append to each other.
    QHash<QString, QStringList> usa;
};

Moduli LeggiModuli(const QString &sorgenti)
{
    QFile f(sorgenti + QStringLiteral("/modules/CMakeLists.txt"));
    // A missing or unreadable file yields an empty order and no uses, which alberoReale catches by
    // requiring a non-empty order.
    if (!f.open(QIODevice::ReadOnly | QIODevice::Text))
        return {};
    const QString testo = QString::fromUtf8(f.readAll());
    static const QRegularExpression spazi(QStringLiteral("\\s+"));
    // [^)]* runs across newlines up to the first ')', so a list may span lines, and the names are
    // split on any whitespace. The ^ with MultilineOption anchors at line starts, so a set( after
    // a # on the same line is not matched.
    static const QRegularExpression ordine(QStringLiteral(R"(^\s*set\s*\(\s*VELMORA_ORDINE_MODULI\s+([^)]*)\))"),
                                           QRegularExpression::MultilineOption);
    // \w+ takes the name right after VELMORA_USA_, and the rest up to ')' is its list:
    // "set(VELMORA_USA_record\n  patients users)" gives record → [patients, users].
    static const QRegularExpression usa(QStringLiteral(R"(^\s*set\s*\(\s*VELMORA_USA_(\w+)([^)]*)\))"),
                                        QRegularExpression::MultilineOption);
    Moduli m;
    // Only the first order declaration counts; without one, captured(1) is empty and so is the
    // order.
    m.ordine = ordine.match(testo).captured(1).split(spazi, Qt::SkipEmptyParts);
    for (auto it = usa.globalMatch(testo); it.hasNext();) {
        const auto d = it.next();
        m.usa[d.captured(1)] += d.captured(2).split(spazi, Qt::SkipEmptyParts);
    }
    return m;
}

// What is wrong with the declaration itself: a use of a module that is not listed or
// does not come before the user in the list (so the uses can form no cycle), a use
// declared for a module that is not listed.
QStringList ErroriDichiarazione(const Moduli &m)
{
    QStringList errori;
    for (auto it = m.usa.cbegin(); it != m.usa.cend(); ++it) {
        const qsizetype i = m.ordine.indexOf(it.key());
        if (i < 0) {
            errori << QStringLiteral("VELMORA_USA_%1: %1 non è in VELMORA_ORDINE_MODULI").arg(it.key());
            continue;
        }
        for (const QString &usato : it.value()) {
            const qsizetype j = m.ordine.indexOf(usato);
            // j must be strictly smaller than i: a module using itself (j == i), a later one, or
            // an unlisted one (j == -1) is an error. With users, patients, record, patients using
            // record has i = 1 and j = 2, and fails. As every use points to an earlier position,
            // following uses only moves left and can never come back to a module.
            if (j < 0 || j >= i)
                errori << QStringLiteral("%1 usa %2, che non lo precede in VELMORA_ORDINE_MODULI").arg(it.key(), usato);
        }
    }
    // QHash iteration order is unspecified; sorting makes the list comparable with QCOMPARE.
    errori.sort();
    return errori;
}

// The text of a line of C++ split into its code and its string literals; a // comment
// and a /* */ comment on the line are neither.
struct RigaCpp
{
    QString codice;
    // Contents of double-quoted literals only, with escaping backslashes removed; character
    // literals are dropped.
    QStringList letterali;
};

RigaCpp Scomponi(const QString &riga)
{
    RigaCpp r;
    for (qsizetype i = 0; i < riga.size(); ++i) {
        const QChar c = riga.at(i);
        // // ends the scan, so nothing after it reaches the code or the literals.
        if (c == u'/' && i + 1 < riga.size() && riga.at(i + 1) == u'/')
            break;
        if (c == u'/' && i + 1 < riga.size() && riga.at(i + 1) == u'*') {
            const qsizetype fine = riga.indexOf(QStringLiteral("*/"), i + 2);
            if (fine < 0)
                break;
            i = fine + 1;
            r.codice += u' ';
            continue;
        }
        // Both quote kinds are consumed, so a quote inside the other kind opens nothing: in
        // QLatin1Char('"') the '"' is a character literal, and a following "SELECT 1" is still
        // seen as text.
        if (c == u'"' || c == u'\'') {
            QString letterale;
            qsizetype j = i + 1;
            for (; j < riga.size() && riga.at(j) != c; ++j) {
                // A backslash skips to the next character and keeps only that, so \" neither ends
                // the literal nor stays escaped: "SELECT \"Nome\"" gives SELECT "Nome".
                if (riga.at(j) == u'\\' && j + 1 < riga.size())
                    ++j;
                letterale += riga.at(j);
            }
            if (c == u'"')
                r.letterali << letterale;
            r.codice += u' ';
            // j is the closing quote, or the line's end when the literal is unclosed, so the outer
            // ++i resumes just after it.
            i = j;
            continue;
        }
        r.codice += c;
    }
    return r;
}

// Judges includes and form lines against one source tree, one Qt include folder and one module
// declaration, all fixed at construction. Giudica resolves an include with Risolvi and hands files
// of the tree to GiudicaNostro, others to ModuliQt, while GiudicaRiga and GiudicaNostro both rely
// on FileDiForm.
class RegoleInclusione
{
public:
    // m_moduliQt is read once: the names of the Qt* folders directly under the include folder,
    // which ModuliQt tries in turn.
    RegoleInclusione(const QString &sorgenti, const QString &includeQt, const Moduli &moduli)
        : m_sorgenti(sorgenti), m_includeQt(includeQt), m_ordine(moduli.ordine), m_usa(moduli.usa),
          m_moduliQt(QDir(includeQt).entryList({QStringLiteral("Qt*")}, QDir::Dirs | QDir::NoDotAndDotDot))
    {
    }

    // A form's file (path from src/) in a module or in ui: U + the form's name, .cpp or
    // .h. "U" and a capital, or a unit whose header declares a form (class Tfrm...):
    // a data unit such as DatiUtenti is not one, UdownloadFarmaci is.
    bool FileDiForm(const QString &file) const
    {
        const Posto p = PostoDi(file);
        const QFileInfo info(file);
        // Only the Moduli and Ui layers hold forms, and only .cpp or .h files; a .ui file is never
        // a form here, so its text is never checked for SQL.
        if ((p.livello != Livello::Moduli && p.livello != Livello::Ui) || !info.fileName().startsWith(u'U')
            || (info.suffix() != u"cpp" && info.suffix() != u"h"))
            return false;
        // "UPazienti.cpp" has 'P' second and is a form without reading anything; "Utenti.cpp" has
        // 't' and goes on to its header.
        if (info.fileName().size() > 1 && info.fileName().at(1).isUpper())
            return true;
        // The header is read from the tree, beside the file, with the same base name, so the .cpp
        // and the .h of a unit get the same answer; a missing header means no form.
        QFile intestazione(m_sorgenti + u'/' + info.path() + u'/' + info.completeBaseName() + QStringLiteral(".h"));
        // Matches a class named Tfrm... followed by a base list, e.g. "class TfrmdownloadFarmaci :
        // public QDialog"; a forward declaration without ':' does not count.
        static const QRegularExpression form(QStringLiteral(R"(\bclass\s+Tfrm\w*\s*(final\s*)?:)"));
        return intestazione.open(QIODevice::ReadOnly | QIODevice::Text)
               && form.match(QString::fromUtf8(intestazione.readAll())).hasMatch();
    }

    // One line of a file (path from src/): SQL in a form of a module or of ui.
    Verdetto GiudicaRiga(const QString &file, const QString &testo) const
    {
        // Data units, the app layer and .ui files pass whatever they hold.
        if (!FileDiForm(file))
            return {};
        // QSqlQuery is sought only in the code part, so an #include <QSqlQuery> or a use of the
        // type is caught but the word in a comment is not; \b rejects longer names that merely
        // start with it.
        static const QRegularExpression query(QStringLiteral(R"(\bQSqlQuery\b)"));
        // Case-sensitive whole words, sought only inside string literals: "UPDATED" and "select
        // the rows" pass, "UPDATE \"X\"" does not.
        static const QRegularExpression istruzione(QStringLiteral(R"(\b(SELECT|INSERT|UPDATE|DELETE)\b)"));
        const RigaCpp riga = Scomponi(testo);
        if (query.match(riga.codice).hasMatch())
            return {Verdetto::SqlInForm, QStringLiteral("QSqlQuery in un form: l'SQL sta nell'unità dati dell'area")};
        // The first literal holding a statement word names it in the message, e.g. DELETE for the
        // literal of UCartella.cpp in scansioneDiUnAlbero.
        for (const QString &l : riga.letterali)
            if (const auto m = istruzione.match(l); m.hasMatch())
                return {Verdetto::SqlInForm,
                        QStringLiteral("%1 in un testo di un form: l'SQL sta nell'unità dati dell'area").arg(m.captured(1))};
        return {};
    }

    // `file` is a path from src/; `inclusione` what follows #include, with its "" or <>.
    Verdetto Giudica(const QString &file, const QString &inclusione) const
    {
        // The including file must sit in a layer even when the include is harmless:
        // varie/Aiuto.cpp fails on "core/Base.h".
        const Posto da = PostoDi(file);
        if (da.livello == Livello::Fuori)
            return {Verdetto::FuoriDaiLivelli, QStringLiteral("il file non sta in nessun livello")};
        // Drops the first and last character, the delimiters: "\"ui/Finestra.h\"" gives
        // ui/Finestra.h.
        const QString nome = inclusione.mid(1, inclusione.size() - 2);
        // An angle include of a file of the tree is still judged as ours: <ui/Finestra.h> from
        // print resolves from src/ and is upward.
        const QString nostro = Risolvi(file, nome, inclusione.startsWith(u'"'));
        if (!nostro.isEmpty())
            return GiudicaNostro(da, nostro);

        // Only the last path component decides: Base.moc or any name starting with moc_ is skipped
        // whatever its folder.
        const QString base = QFileInfo(nome).fileName();
        if (base.endsWith(QStringLiteral(".moc")) || base.startsWith(QStringLiteral("moc_")))
            return {};
        // A form's generated code is widgets.
        const QStringList moduli = base.startsWith(QStringLiteral("ui_")) ? QStringList{QStringLiteral("QtWidgets")}
                                                                          : ModuliQt(nome);
        // A header under no Qt folder, such as <functional> or <sqlite3.h>, gets no Qt rule. A
        // header found in several modules passes when the layer may use any one of them, e.g.
        // qaction.h from print through QtGui.
        if (moduli.isEmpty() || std::any_of(moduli.begin(), moduli.end(), [&](const QString &m) { return PuoUsare(da.livello, m); }))
            return {};
        return {Verdetto::ModuloQtVietato,
                QStringLiteral("%1 è di %2, che %3 non usa").arg(nome, moduli.join(u'/'), NomeLivello(da.livello))};
    }

private:
    // Judges an include that resolved to a file of the tree: layer rank first, then, between two
    // modules, the declared uses and the forms rule.
    Verdetto GiudicaNostro(const Posto &da, const QString &nostro) const
    {
        const Posto a = PostoDi(nostro);
        // An included file under an unknown folder of src/ is reported even when app includes it.
        if (a.livello == Livello::Fuori)
            return {Verdetto::FuoriDaiLivelli, QStringLiteral("%1 non sta in nessun livello").arg(nostro)};
        // data (1) including ui (3) is upward; equal or lower layers go on.
        if (a.livello > da.livello)
            return {Verdetto::VersoLAlto, QStringLiteral("%1 include %2 (%3), un livello più in alto")
                                              .arg(NomeLivello(da.livello), nostro, NomeLivello(a.livello))};
        // Includes between layers that are not upward, and any include within one module, need no
        // module rule; so app including a module file, form or not, passes here.
        if (a.livello != Livello::Moduli || da.livello != Livello::Moduli || a.modulo == da.modulo)
            return {};
        const qsizetype i = m_ordine.indexOf(da.modulo), j = m_ordine.indexOf(a.modulo);
        // A side missing from the list fails, naming the including module first when both are
        // missing, e.g. exams including record.
        if (i < 0 || j < 0)
            return {Verdetto::ControOrdineModuli, QStringLiteral("il modulo %1 non è in VELMORA_ORDINE_MODULI (%2)")
                                                      .arg(i < 0 ? da.modulo : a.modulo, m_ordine.join(u' '))};
        // Uses are not transitive: drugs declares record and record declares patients, yet drugs
        // including patients fails. The order is not consulted here; it holds through the
        // declaration, which ErroriDichiarazione checks. This test comes before the forms test, so
        // a form of an undeclared module is reported as ControOrdineModuli.
        if (!m_usa.value(da.modulo).contains(a.modulo))
            return {Verdetto::ControOrdineModuli,
                    QStringLiteral("il modulo %1 include %2, ma non dichiara di usare %3 (VELMORA_USA_%1: %4)")
                        .arg(da.modulo, nostro, a.modulo, m_usa.value(da.modulo).join(u' '))};
        // What modules offer each other's forms goes through ui/Servizi.h.
        if (FileDiForm(nostro))
            return {Verdetto::FormDiAltroModulo,
                    QStringLiteral("il modulo %1 include %2, un form del modulo %3: va offerto come servizio (ui/Servizi.h)")
                        .arg(da.modulo, nostro, a.modulo)};
        // Here the include reaches a declared module's non-form file, as drugs including
        // record/Cartella.h.
        return {};
    }

    // Our file an include names (path from src/), or empty: a quoted one is looked
    // for beside the including file first, as the compiler does, then from src/.
    QString Risolvi(const QString &file, const QString &nome, bool virgolette) const
    {
        QStringList candidati;
        // core/Base.cpp with "Base.h" tries core/Base.h first; data/Dati.cpp with
        // "../ui/Finestra.h" gives data/../ui/Finestra.h, cleaned to ui/Finestra.h, while the
        // second candidate starts with .. and is rejected.
        if (virgolette)
            candidati << QFileInfo(file).path() + u'/' + nome;
        candidati << nome;
        for (const QString &c : candidati) {
            const QString percorso = QDir::cleanPath(c);
            // A path that climbs out of src/ after cleaning, or is absolute, is never ours, and a
            // candidate must exist as a file in the tree; a name that matches no file is left to
            // the Qt lookup.
            if (!percorso.startsWith(QStringLiteral("..")) && !QDir::isAbsolutePath(percorso)
                && QFileInfo(m_sorgenti + u'/' + percorso).isFile())
                return percorso;
        }
        return {};
    }

    // The Qt modules whose installed headers hold that name (a few headers, such
    // as qaction.h, are in two).
    QStringList ModuliQt(const QString &nome) const
    {
        QStringList moduli;
        for (const QString &m : m_moduliQt) {
            // A name already prefixed by a module folder is tried as is, otherwise under each
            // folder: <QtWidgets> becomes QtWidgets/QtWidgets, <QtWidgets/QLineEdit> stays
            // unchanged.
            const QString percorso = nome.startsWith(m + u'/') ? nome : m + u'/' + nome;
            if (QFileInfo(m_includeQt + u'/' + percorso).isFile())
                moduli << m;
        }
        return moduli;
    }

    // Root the resolved paths are relative to, and Qt's include folder.
    QString m_sorgenti, m_includeQt;
    QStringList m_ordine;
    QHash<QString, QStringList> m_usa;
    QStringList m_moduliQt;
};

struct Scansione
{
    // Counts every include judged, from C++ directives and .ui headers alike, whether allowed or
    // not.
    int inclusioni = 0;
    QStringList violazioni;   // "file:line: include: why", "file:line: why"
};

// Every #include of the sources under `sorgenti`, every header a form (.ui) makes its
// generated code include, and every line of the forms' code.
Scansione Scansiona(const QString &sorgenti, const RegoleInclusione &regole)
{
    // Takes a directive only at the start of a line, with optional spaces around '#'; the capture
    // keeps the delimiters Giudica expects.
    static const QRegularExpression direttiva(QStringLiteral(R"(^\s*#\s*include\s*([<"][^>"]*[>"]))"));
    // In .ui files a <header> or <include> element with optional attributes, whose closing tag
    // must match the opening one through \1; group 3 is the file name.
    static const QRegularExpression intestazione(QStringLiteral(R"(<(header|include)(\s[^>]*)?>([^<]+)</\1>)"));
    QStringList files;
    // Paths are made relative to src/ because PostoDi and Risolvi work on such paths.
    QDirIterator it(sorgenti, {"*.h", "*.hpp", "*.cpp", "*.cc", "*.ui"}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext())
        files << QDir(sorgenti).relativeFilePath(it.next());
    // Sorting yields violations in path order, which the expected list in scansioneDiUnAlbero
    // depends on.
    files.sort();

    Scansione s;
    for (const QString &file : files) {
        QFile f(sorgenti + u'/' + file);
        if (!f.open(QIODevice::ReadOnly | QIODevice::Text)) {
            // An unreadable file is reported without a position and its includes go uncounted.
            s.violazioni << file + QStringLiteral(": non si legge");
            continue;
        }
        // modulo is true for .ui files, whose includes come from elements and not from directives.
        const bool modulo = file.endsWith(QStringLiteral(".ui"));
        // Decided once per file, since it may read a header.
        const bool form = regole.FileDiForm(file);
        int riga = 0;
        while (!f.atEnd()) {
            const QString testo = QString::fromUtf8(f.readLine());
            ++riga;
            QStringList inclusioni;
            if (modulo) {
                // Several elements on one line each count, under that line's number. An attribute
                // value "global", as in location="global", makes the header an angle include;
                // otherwise it is quoted and so also looked for beside the .ui file.
                for (auto m = intestazione.globalMatch(testo); m.hasNext();) {
                    const auto trovata = m.next();
                    inclusioni << (trovata.captured(2).contains(QStringLiteral("\"global\""))
                                       ? u'<' + trovata.captured(3) + u'>'
                                       : u'"' + trovata.captured(3) + u'"');
                }
            } else if (const auto m = direttiva.match(testo); m.hasMatch()) {
                inclusioni << m.captured(1);
            }
            // Runs on every line of a form, directives too, so #include <QSqlQuery> in a form is
            // reported here even though the include itself passes for a module.
            if (form)
                if (const Verdetto v = regole.GiudicaRiga(file, testo); v.tipo != Verdetto::Ammesso)
                    s.violazioni << QStringLiteral("%1:%2: %3").arg(file).arg(riga).arg(v.motivo);
            for (const QString &inclusione : inclusioni) {
                ++s.inclusioni;
                const Verdetto v = regole.Giudica(file, inclusione);
                if (v.tipo != Verdetto::Ammesso)
                    s.violazioni << QStringLiteral("%1:%2: %3: %4").arg(file).arg(riga).arg(inclusione, v.motivo);
            }
        }
    }
    return s;
}

void Scrivi(const QString &sorgenti, const QString &file, const QByteArray &testo)
{
    const QString percorso = sorgenti + u'/' + file;
    // Creates any missing parent folders first, so a tree can be written file by file in any
    // order.
    QDir().mkpath(QFileInfo(percorso).path());
    QFile f(percorso);
    // Fails the running test if the file cannot be opened; Truncate makes a second write replace
    // the text.
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(testo);
}

// A small tree where every layer and module includes only what it may.
void CreaAlberoInOrdine(const QString &sorgenti)
{
    // Order users, patients, record, documents, drugs; record's uses span two lines, and users and
    // documents declare empty uses, all checked by initTestCase after reading them back.
    Scrivi(sorgenti, "modules/CMakeLists.txt",
           "# order\nset(VELMORA_ORDINE_MODULI users patients record documents drugs)\n"
           "set(VELMORA_USA_users)\nset(VELMORA_USA_patients users)\nset(VELMORA_USA_record\n  patients users)\n"
           "set(VELMORA_USA_documents)\nset(VELMORA_USA_drugs record)\n");
    Scrivi(sorgenti, "core/Base.h", "#pragma once\n#include <QString>\n#include <functional>\n");
    Scrivi(sorgenti, "core/Base.cpp", "#include \"Base.h\"\n#include <QtCore/QDateTime>\n");
    Scrivi(sorgenti, "data/Dati.h", "#pragma once\n#include \"core/Base.h\"\n#include <QSqlQuery>\n#include <sqlite3.h>\n");
    Scrivi(sorgenti, "print/Stampa.h", "#pragma once\n#include \"data/Dati.h\"\n#include <QPainter>\n#include <QPrinter>\n");
    Scrivi(sorgenti, "ui/Finestra.h", "#pragma once\n#include \"print/Stampa.h\"\n#include <QWidget>\n");
    Scrivi(sorgenti, "ui/Finestra.cpp", "#include \"ui/Finestra.h\"\n#include \"ui_Finestra.h\"\n#include \"Finestra.moc\"\n");
    Scrivi(sorgenti, "modules/users/Utenti.h", "#pragma once\n#include \"ui/Finestra.h\"\n#include <QLineEdit>\n");
    Scrivi(sorgenti, "modules/patients/Pazienti.h", "#pragma once\n#include \"../users/Utenti.h\"\n");
    Scrivi(sorgenti, "modules/record/Cartella.h",
           "#pragma once\n#include \"modules/patients/Pazienti.h\"\n#include \"modules/users/Utenti.h\"\n");
    // The .ui adds one quoted include from record to patients, which record declares.
    Scrivi(sorgenti, "modules/record/Cartella.ui",
           "<ui version=\"4.0\">\n <customwidgets><customwidget><class>Pazienti</class>"
           "<header>modules/patients/Pazienti.h</header></customwidget></customwidgets>\n</ui>\n");
    // Forms, a picker in ui, and the data units beside them.
    Scrivi(sorgenti, "ui/USelezione.h", "#pragma once\n#include <QDialog>\nclass TfrmSelezione : public QDialog {};\n");
    // Holds SQL legally: its second letter is lower case and Utenti.h declares no Tfrm class, so
    // it is a data unit, not a form.
    Scrivi(sorgenti, "modules/users/Utenti.cpp",
           "#include \"modules/users/Utenti.h\"\n#include <QSqlQuery>\n"
           "const char *sql = \"SELECT \\\"UserName\\\" FROM \\\"Medici\\\"\";\n");
    Scrivi(sorgenti, "modules/patients/UPazienti.h",
           "#pragma once\n#include \"ui/USelezione.h\"\nclass TfrmPazienti : public QDialog {};\n");
    // Passes the SQL check: SELECT sits only in a comment, and the literal holds no statement
    // word.
    Scrivi(sorgenti, "modules/patients/UPazienti.cpp",
           "#include \"modules/patients/UPazienti.h\"\n#include \"modules/patients/Pazienti.h\"\n"
           "// No SELECT here: \"Selezionare un paziente\" is all the user reads.\n"
           "const char *testo = \"Selezionare un paziente\";\n");
    // A form by its header, despite the lower-case second letter of its name.
    Scrivi(sorgenti, "modules/drugs/UdownloadFarmaci.h",
           "#pragma once\n#include \"ui/USelezione.h\"\nclass TfrmdownloadFarmaci : public QDialog {};\n");
    // drugs declares record, and Cartella.h is no form, so this include is allowed.
    Scrivi(sorgenti, "modules/drugs/UdownloadFarmaci.cpp",
           "#include \"modules/drugs/UdownloadFarmaci.h\"\n#include \"modules/record/Cartella.h\"\n");
    Scrivi(sorgenti, "app/Principale.h",
           "#pragma once\n#include \"modules/record/Cartella.h\"\n#include \"modules/patients/UPazienti.h\"\n"
           "#include <QMainWindow>\n");
    Scrivi(sorgenti, "wordprocessor/main.cpp", "#include \"app/Principale.h\"\n");
}

QStringList Posizioni(const QStringList &violazioni)
{
    QStringList posizioni;
    for (const QString &v : violazioni)
        posizioni << v.section(u':', 0, 1);
    return posizioni;
}

} // namespace

// Registers the enum so QTest data columns and QFETCH can carry it.
Q_DECLARE_METATYPE(Verdetto::Tipo)

class TestArchitettura : public QObject
{
    Q_OBJECT
    QTemporaryDir m_albero;
    // Built in initTestCase from the tree in m_albero and used by giudizio and rigaDiForm, whose
    // rows rely on that tree's files.
    std::unique_ptr<RegoleInclusione> m_regole;

    // The sources sit in a src folder inside the temporary folder.
    QString sorgentiDi(const QTemporaryDir &d) const { return d.filePath(QStringLiteral("src")); }

private slots:
    void initTestCase()
    {
        // Without a valid Qt include folder ModuliQt would find no header and every Qt-module case
        // would pass as allowed, so the folder is checked first.
        QVERIFY2(QFileInfo(QStringLiteral(VELMORA_QT_INCLUDE_DIR "/QtCore/QString")).isFile(), VELMORA_QT_INCLUDE_DIR);
        QVERIFY(m_albero.isValid());
        CreaAlberoInOrdine(sorgentiDi(m_albero));
        // Reading back the written declaration tests LeggiModuli on a multi-line set and on empty
        // ones before any rule depends on it.
        const Moduli moduli = LeggiModuli(sorgentiDi(m_albero));
        QCOMPARE(moduli.ordine, (QStringList{"users", "patients", "record", "documents", "drugs"}));
        QCOMPARE(moduli.usa.value("record"), (QStringList{"patients", "users"}));
        QCOMPARE(moduli.usa.value("drugs"), QStringList{"record"});
        QVERIFY(moduli.usa.contains("documents") && moduli.usa.value("documents").isEmpty());
        QCOMPARE(ErroriDichiarazione(moduli), QStringList());
        m_regole = std::make_unique<RegoleInclusione>(sorgentiDi(m_albero), QStringLiteral(VELMORA_QT_INCLUDE_DIR), moduli);
    }

    // The declaration itself: a module uses only modules listed before it, so the uses
    // can form no cycle.
    void dichiarazione_data()
    {
        QTest::addColumn<QString>("cmake");
        QTest::addColumn<QStringList>("errori");
        const QString ordine = QStringLiteral("set(VELMORA_ORDINE_MODULI users patients record)\n");
        QTest::newRow("in ordine") << ordine + "set(VELMORA_USA_record users patients)\nset(VELMORA_USA_users)\n"
                                   << QStringList();
        QTest::newRow("usa un modulo che viene dopo")
            << ordine + "set(VELMORA_USA_patients record)\nset(VELMORA_USA_record patients)\n"
            << QStringList{"patients usa record, che non lo precede in VELMORA_ORDINE_MODULI"};
        // j equals i, so using itself fails like using a later module.
        QTest::newRow("usa sé stesso") << ordine + "set(VELMORA_USA_users users)\n"
                                       << QStringList{"users usa users, che non lo precede in VELMORA_ORDINE_MODULI"};
        // exams has index -1, so it gets the same message as a later module.
        QTest::newRow("usa un modulo non elencato")
            << ordine + "set(VELMORA_USA_record exams)\n"
            << QStringList{"record usa exams, che non lo precede in VELMORA_ORDINE_MODULI"};
        QTest::newRow("modulo non elencato") << ordine + "set(VELMORA_USA_exams users)\n"
                                             << QStringList{"VELMORA_USA_exams: exams non è in VELMORA_ORDINE_MODULI"};
    }
    void dichiarazione()
    {
        QFETCH(QString, cmake);
        QFETCH(QStringList, errori);
        // Each row writes its own declaration into a fresh folder, leaving the shared tree
        // untouched.
        QTemporaryDir d;
        QVERIFY(d.isValid());
        Scrivi(sorgentiDi(d), "modules/CMakeLists.txt", cmake.toUtf8());
        QCOMPARE(ErroriDichiarazione(LeggiModuli(sorgentiDi(d))), errori);
    }

    void giudizio_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("inclusione");
        QTest::addColumn<Verdetto::Tipo>("atteso");
        // The including files need not exist, but the included ones must be in the tree from
        // CreaAlberoInOrdine, as Risolvi checks that they exist.
        const auto caso = [](const char *nome, const char *file, const char *inclusione, Verdetto::Tipo atteso) {
            QTest::newRow(nome) << QString::fromUtf8(file) << QString::fromUtf8(inclusione) << atteso;
        };
        // Layers.
        caso("data include ui", "data/Dati.cpp", "\"ui/Finestra.h\"", Verdetto::VersoLAlto);
        caso("core include data", "core/Base.cpp", "\"data/Dati.h\"", Verdetto::VersoLAlto);
        caso("ui include un modulo", "ui/Finestra.cpp", "\"modules/users/Utenti.h\"", Verdetto::VersoLAlto);
        caso("modulo include app", "modules/users/Utenti.cpp", "\"app/Principale.h\"", Verdetto::VersoLAlto);
        caso("fra parentesi angolari", "print/Stampa.cpp", "<ui/Finestra.h>", Verdetto::VersoLAlto);
        caso("relativo verso l'alto", "data/Dati.cpp", "\"../ui/Finestra.h\"", Verdetto::VersoLAlto);
        caso("relativo accanto al file", "core/Base.cpp", "\"Base.h\"", Verdetto::Ammesso);
        caso("stesso livello", "data/Altro.cpp", "\"data/Dati.h\"", Verdetto::Ammesso);
        caso("ui include print", "ui/Finestra.cpp", "\"print/Stampa.h\"", Verdetto::Ammesso);
        caso("app include un modulo", "app/Principale.cpp", "\"modules/record/Cartella.h\"", Verdetto::Ammesso);
        caso("l'editor è un programma", "wordprocessor/main.cpp", "\"app/Principale.h\"", Verdetto::Ammesso);
        caso("file fuori dai livelli", "varie/Aiuto.cpp", "\"core/Base.h\"", Verdetto::FuoriDaiLivelli);
        // Modules, in the order users, patients, record, documents, drugs; record uses
        // patients and users, drugs uses record, documents nothing.
        caso("modulo usato", "modules/record/Cartella.cpp", "\"modules/patients/Pazienti.h\"", Verdetto::Ammesso);
        caso("stesso modulo", "modules/record/Altro.cpp", "\"modules/record/Cartella.h\"", Verdetto::Ammesso);
        caso("modulo successivo", "modules/users/Utenti.cpp", "\"modules/patients/Pazienti.h\"", Verdetto::ControOrdineModuli);
        caso("modulo successivo relativo", "modules/patients/Pazienti.cpp", "\"../record/Cartella.h\"",
             Verdetto::ControOrdineModuli);
        caso("modulo non elencato", "modules/exams/Esami.cpp", "\"modules/record/Cartella.h\"",
             Verdetto::ControOrdineModuli);
        caso("modulo precedente non usato", "modules/documents/Documenti.cpp", "\"modules/users/Utenti.h\"",
             Verdetto::ControOrdineModuli);
        caso("modulo usato da un modulo usato", "modules/drugs/Farmaci.cpp", "\"modules/patients/Pazienti.h\"",
             Verdetto::ControOrdineModuli);
        caso("modulo usato, unità dati", "modules/drugs/Farmaci.cpp", "\"modules/record/Cartella.h\"", Verdetto::Ammesso);
        caso("widget in un modulo", "modules/users/Utenti.cpp", "\"ui/Finestra.h\"", Verdetto::Ammesso);
        // Forms: a module reaches another module's forms only through ui/Servizi.h.
        caso("form di un modulo usato", "modules/record/Cartella.cpp", "\"modules/patients/UPazienti.h\"",
             Verdetto::FormDiAltroModulo);
        caso("form di un modulo usato, relativo", "modules/record/Cartella.cpp", "\"../patients/UPazienti.h\"",
             Verdetto::FormDiAltroModulo);
        caso("form dello stesso modulo", "modules/patients/Altro.cpp", "\"modules/patients/UPazienti.h\"", Verdetto::Ammesso);
        caso("form di ui in un modulo", "modules/record/Cartella.cpp", "\"ui/USelezione.h\"", Verdetto::Ammesso);
        caso("app include un form", "app/Principale.cpp", "\"modules/patients/UPazienti.h\"", Verdetto::Ammesso);
        // Qt modules, looked up where Qt is installed.
        caso("QWidget in data", "data/Dati.cpp", "<QWidget>", Verdetto::ModuloQtVietato);
        caso("QSqlQuery in core", "core/Base.cpp", "<QSqlQuery>", Verdetto::ModuloQtVietato);
        caso("QGuiApplication in data", "data/Dati.cpp", "<QGuiApplication>", Verdetto::ModuloQtVietato);
        caso("QFileDialog in print", "print/Stampa.cpp", "<QFileDialog>", Verdetto::ModuloQtVietato);
        caso("modulo intero in core", "core/Base.cpp", "<QtWidgets>", Verdetto::ModuloQtVietato);
        caso("con la cartella del modulo", "data/Dati.cpp", "<QtWidgets/QLineEdit>", Verdetto::ModuloQtVietato);
        // ui_ names count as QtWidgets without any lookup, so print cannot include a generated
        // form.
        caso("form generato in print", "print/Stampa.cpp", "\"ui_Anteprima.h\"", Verdetto::ModuloQtVietato);
        caso("QString in core", "core/Base.cpp", "<QString>", Verdetto::Ammesso);
        caso("QtCore/QDateTime in core", "core/Base.cpp", "<QtCore/QDateTime>", Verdetto::Ammesso);
        caso("QSqlQuery in data", "data/Dati.cpp", "<QSqlQuery>", Verdetto::Ammesso);
        caso("QPainter in print", "print/Stampa.cpp", "<QPainter>", Verdetto::Ammesso);
        caso("QPrinter in print", "print/Stampa.cpp", "<QPrinter>", Verdetto::Ammesso);
        caso("qaction.h in print (anche QtGui)", "print/Stampa.cpp", "<qaction.h>", Verdetto::Ammesso);
        caso("QLineEdit in ui", "ui/Finestra.cpp", "<QLineEdit>", Verdetto::Ammesso);
        caso("form generato in un modulo", "modules/users/Utenti.cpp", "\"ui_Utenti.h\"", Verdetto::Ammesso);
        caso("moc in core", "core/Base.cpp", "\"Base.moc\"", Verdetto::Ammesso);
        caso("libreria di sistema in core", "core/Base.cpp", "<functional>", Verdetto::Ammesso);
        caso("sqlite3 in data", "data/Dati.cpp", "<sqlite3.h>", Verdetto::Ammesso);
    }

    void giudizio()
    {
        QFETCH(QString, file);
        QFETCH(QString, inclusione);
        QFETCH(Verdetto::Tipo, atteso);
        const Verdetto v = m_regole->Giudica(file, inclusione);
        QVERIFY2(v.tipo == atteso, qPrintable(v.motivo.isEmpty() ? QStringLiteral("ammesso") : v.motivo));
        // Also checks that a message exists exactly when the verdict is not allowed.
        QCOMPARE(v.motivo.isEmpty(), atteso == Verdetto::Ammesso);
    }

    // The forms of the modules and of ui hold no SQL: neither a QSqlQuery nor the text
    // of a statement. Comments, the texts the user reads and the data units may.
    void rigaDiForm_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("riga");
        QTest::addColumn<Verdetto::Tipo>("atteso");
        const auto caso = [](const char *nome, const char *file, const char *riga, Verdetto::Tipo atteso) {
            QTest::newRow(nome) << QString::fromUtf8(file) << QString::fromUtf8(riga) << atteso;
        };
        // UPazienti.cpp is a form by its capital second letter; it need not hold these lines,
        // since GiudicaRiga judges the text given.
        const char *form = "modules/patients/UPazienti.cpp";
        caso("include QSqlQuery", form, "#include <QSqlQuery>", Verdetto::SqlInForm);
        caso("include QtSql/QSqlQuery", "modules/patients/UPazienti.h", "#  include <QtSql/QSqlQuery>", Verdetto::SqlInForm);
        caso("QSqlQuery usata", form, "    QSqlQuery q(DBCartella());", Verdetto::SqlInForm);
        caso("QSqlQuery per riferimento", form, "    QSqlQuery &q = frmDatiStile->QPatologieCIM;", Verdetto::SqlInForm);
        caso("SELECT", form, "    q.prepare(QStringLiteral(\"SELECT \\\"Nome\\\" FROM \\\"Anagrafica\\\" WHERE \\\"ID\\\" = ?\"));",
             Verdetto::SqlInForm);
        caso("INSERT", form, "const QString sql = \"INSERT INTO \\\"Visite\\\" (\\\"Data\\\") VALUES (?)\";", Verdetto::SqlInForm);
        caso("UPDATE dopo un altro testo", form, "f(QStringLiteral(\"Nome\"), QStringLiteral(\"UPDATE \\\"X\\\" SET \\\"A\\\" = ?\"));",
             Verdetto::SqlInForm);
        caso("DELETE", form, "    \"DELETE FROM \\\"AnagraficaTelefono\\\" WHERE \\\"ID\\\" = ?\"", Verdetto::SqlInForm);
        caso("in un form di ui", "ui/USelezione.cpp", "RiempiElenco(c, db, QStringLiteral(\"SELECT \\\"ID\\\" FROM \\\"L\\\"\"));",
             Verdetto::SqlInForm);
        // Relies on UdownloadFarmaci.h in the tree, whose Tfrm class makes this file a form.
        caso("form con la minuscola", "modules/drugs/UdownloadFarmaci.cpp", "    QSqlQuery q(db);", Verdetto::SqlInForm);
        caso("dopo un carattere virgolette", form, "s += QLatin1Char('\"') + QStringLiteral(\"SELECT 1\");", Verdetto::SqlInForm);
        caso("nel commento", form, "    // SELECT the row: QSqlQuery is not used here", Verdetto::Ammesso);
        caso("commento dopo il codice", form, "    apri(); // the old \"DELETE FROM\" is gone", Verdetto::Ammesso);
        caso("commento fra /* */", form, "    apri(/* QSqlQuery */ 1);", Verdetto::Ammesso);
        caso("testo per l'utente", form, "    MessaggioDialogo(QStringLiteral(\"Selezionare un farmaco!\"), mtAttenzione, mbOK);",
             Verdetto::Ammesso);
        caso("parola più lunga", form, "    titolo(QStringLiteral(\"UPDATED\"));", Verdetto::Ammesso);
        caso("minuscole", form, "    testo(QStringLiteral(\"select the rows to delete\"));", Verdetto::Ammesso);
        caso("unità dati di un modulo", "modules/record/Visite.cpp", "    QSqlQuery q(db); q.exec(\"SELECT 1\");",
             Verdetto::Ammesso);
        // Relies on Utenti.h in the tree having no Tfrm class.
        caso("unità dati che inizia per U", "modules/users/Utenti.cpp", "    QSqlQuery q(db); q.exec(\"SELECT 1\");",
             Verdetto::Ammesso);
        // None of these three is a form: a file of the data layer, one of app, and a .ui file.
        caso("data", "data/UDatiStile.cpp", "    QSqlQuery q(db); q.exec(\"SELECT 1\");", Verdetto::Ammesso);
        caso("form di app", "app/UPrincipale.cpp", "    QSqlQuery q(db);", Verdetto::Ammesso);
        caso("form generato", "modules/patients/UPazienti.ui", "<string>SELECT</string>", Verdetto::Ammesso);
    }
    void rigaDiForm()
    {
        QFETCH(QString, file);
        QFETCH(QString, riga);
        QFETCH(Verdetto::Tipo, atteso);
        const Verdetto v = m_regole->GiudicaRiga(file, riga);
        QVERIFY2(v.tipo == atteso, qPrintable(v.motivo.isEmpty() ? QStringLiteral("ammesso") : v.motivo));
        QCOMPARE(v.motivo.isEmpty(), atteso == Verdetto::Ammesso);
    }

    // A tree that keeps the rules passes; each include out of place is listed with
    // its file and line, forms included.
    void scansioneDiUnAlbero()
    {
        QTemporaryDir d;
        QVERIFY(d.isValid());
        const QString sorgenti = sorgentiDi(d);
        CreaAlberoInOrdine(sorgenti);
        const RegoleInclusione regole(sorgenti, QStringLiteral(VELMORA_QT_INCLUDE_DIR), LeggiModuli(sorgenti));
        Scansione s = Scansiona(sorgenti, regole);
        // 34 includes: 33 directives across the 17 C++ files, plus the one header of Cartella.ui.
        QCOMPARE(s.inclusioni, 34);
        QVERIFY2(s.violazioni.isEmpty(), qPrintable(s.violazioni.join(u'\n')));

        // The blank after the first include shifts the next ones down by one, as the expected
        // positions show; <QSqlError> belongs to QtSql, which data may use, so it is not listed.
        Scrivi(sorgenti, "data/Dati.cpp",
               "#include \"data/Dati.h\"\n\n#include \"ui/Finestra.h\"\n#  include <QWidget>\n#include <QSqlError>\n");
        // The global header becomes <modules/record/Cartella.h>, and users declares no use of
        // record.
        Scrivi(sorgenti, "modules/users/Utenti.ui",
               "<ui version=\"4.0\">\n <customwidgets><customwidget><class>Cartella</class>"
               "<header location=\"global\">modules/record/Cartella.h</header></customwidget></customwidgets>\n</ui>\n");
        // A form by its capital C: including patients' form breaks the forms rule, <QSqlQuery>
        // passes as an include but fails as a form line, and only the DELETE in the literal
        // counts, not the one in the comment.
        Scrivi(sorgenti, "modules/record/UCartella.cpp",
               "#include \"modules/record/Cartella.h\"\n#include \"modules/patients/UPazienti.h\"\n#include <QSqlQuery>\n"
               "// a comment may say DELETE\nconst char *sql = \"DELETE FROM \\\"Visite\\\"\";\n");
        s = Scansiona(sorgenti, regole);
        // Violations come in sorted path order, and within a file in reading order.
        QCOMPARE(Posizioni(s.violazioni),
                 (QStringList{"data/Dati.cpp:3", "data/Dati.cpp:4", "modules/record/UCartella.cpp:2",
                              "modules/record/UCartella.cpp:3", "modules/record/UCartella.cpp:5", "modules/users/Utenti.ui:2"}));
        QVERIFY2(s.violazioni[0].contains(QStringLiteral("\"ui/Finestra.h\"")), qPrintable(s.violazioni[0]));
        QVERIFY2(s.violazioni[1].contains(QStringLiteral("QtWidgets")), qPrintable(s.violazioni[1]));
        QVERIFY2(s.violazioni[2].contains(QStringLiteral("ui/Servizi.h")), qPrintable(s.violazioni[2]));
        QVERIFY2(s.violazioni[3].contains(QStringLiteral("QSqlQuery")), qPrintable(s.violazioni[3]));
        QVERIFY2(s.violazioni[4].contains(QStringLiteral("DELETE")), qPrintable(s.violazioni[4]));
        QVERIFY2(s.violazioni[5].contains(QStringLiteral("<modules/record/Cartella.h>")), qPrintable(s.violazioni[5]));
    }

    // The program's own sources, with the module order they declare.
    void alberoReale()
    {
        const QString sorgenti = QStringLiteral(VELMORA_SRC_DIR);
        const Moduli moduli = LeggiModuli(sorgenti);
        QVERIFY2(!moduli.ordine.isEmpty(), "src/modules/CMakeLists.txt non dichiara set(VELMORA_ORDINE_MODULI ...)");
        // Every listed module must have its own set(VELMORA_USA_...), even an empty one, for the
        // counts to match.
        QVERIFY2(moduli.usa.size() == moduli.ordine.size(),
                 "src/modules/CMakeLists.txt dichiara set(VELMORA_USA_<modulo> ...) per ogni modulo, anche vuoto");
        QCOMPARE(ErroriDichiarazione(moduli), QStringList());
        const Scansione s = Scansiona(sorgenti, RegoleInclusione(sorgenti, QStringLiteral(VELMORA_QT_INCLUDE_DIR), moduli));
        QVERIFY(s.inclusioni > 0);
        // Each violation is printed before the final check, since that check's message carries
        // only the count.
        for (const QString &v : s.violazioni)
            qInfo().noquote() << v;
        QVERIFY2(s.violazioni.isEmpty(),
                 qPrintable(QStringLiteral("%1 violazioni, elencate sopra").arg(s.violazioni.size())));
    }
};

// The test creates no widgets and only reads files, so it needs no GUI application.
QTEST_GUILESS_MAIN(TestArchitettura)
#include "tst_Architettura.moc"
