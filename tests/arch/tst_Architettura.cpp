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
// only the modules before it in the declared order, and a layer only its Qt modules.
namespace {

enum class Livello { Core, Data, Print, Ui, Moduli, App, Fuori };

QString NomeLivello(Livello l)
{
    static const char *const nomi[] = {"core", "data", "print", "ui", "modules", "app", "fuori dai livelli"};
    return QString::fromLatin1(nomi[int(l)]);
}

struct Posto
{
    Livello livello = Livello::Fuori;
    QString modulo;   // the area of modules/<area>/
};

// Where a file (path from src/) belongs.
Posto PostoDi(const QString &file)
{
    const QStringList parti = file.split(u'/');
    if (parti.size() < 2)
        return {};
    if (parti[0] == u"modules")
        return parti.size() > 2 ? Posto{Livello::Moduli, parti[1]} : Posto{};
    // The companion editor is a program of its own, like app.
    static const QHash<QString, Livello> livelli{{"core", Livello::Core}, {"data", Livello::Data},
                                                 {"print", Livello::Print}, {"ui", Livello::Ui},
                                                 {"app", Livello::App}, {"wordprocessor", Livello::App}};
    return {livelli.value(parti[0], Livello::Fuori), {}};
}

// Below ui a layer links only some Qt modules; ui and above may use any.
bool PuoUsare(Livello l, const QString &moduloQt)
{
    static const QStringList core{"QtCore"}, data{"QtCore", "QtSql"}, print{"QtCore", "QtSql", "QtGui", "QtPrintSupport"};
    switch (l) {
    case Livello::Core: return core.contains(moduloQt);
    case Livello::Data: return data.contains(moduloQt);
    case Livello::Print: return print.contains(moduloQt);
    default: return true;
    }
}

struct Verdetto
{
    enum Tipo { Ammesso, VersoLAlto, ControOrdineModuli, ModuloQtVietato, FuoriDaiLivelli };
    Tipo tipo = Ammesso;
    QString motivo;
};

// The module order is declared once, in src/modules/CMakeLists.txt.
QStringList OrdineModuli(const QString &sorgenti)
{
    QFile f(sorgenti + QStringLiteral("/modules/CMakeLists.txt"));
    if (!f.open(QIODevice::ReadOnly | QIODevice::Text))
        return {};
    static const QRegularExpression dichiarazione(QStringLiteral(R"(^\s*set\s*\(\s*VELMORA_ORDINE_MODULI\s+([^)]*)\))"),
                                                  QRegularExpression::MultilineOption);
    return dichiarazione.match(QString::fromUtf8(f.readAll())).captured(1).split(QRegularExpression(QStringLiteral("\\s+")),
                                                                                  Qt::SkipEmptyParts);
}

class RegoleInclusione
{
public:
    RegoleInclusione(const QString &sorgenti, const QString &includeQt, const QStringList &ordineModuli)
        : m_sorgenti(sorgenti), m_includeQt(includeQt), m_ordine(ordineModuli),
          m_moduliQt(QDir(includeQt).entryList({QStringLiteral("Qt*")}, QDir::Dirs | QDir::NoDotAndDotDot))
    {
    }

    // `file` is a path from src/; `inclusione` what follows #include, with its "" or <>.
    Verdetto Giudica(const QString &file, const QString &inclusione) const
    {
        const Posto da = PostoDi(file);
        if (da.livello == Livello::Fuori)
            return {Verdetto::FuoriDaiLivelli, QStringLiteral("il file non sta in nessun livello")};
        const QString nome = inclusione.mid(1, inclusione.size() - 2);
        const QString nostro = Risolvi(file, nome, inclusione.startsWith(u'"'));
        if (!nostro.isEmpty())
            return GiudicaNostro(da, nostro);

        const QString base = QFileInfo(nome).fileName();
        if (base.endsWith(QStringLiteral(".moc")) || base.startsWith(QStringLiteral("moc_")))
            return {};
        // A form's generated code is widgets.
        const QStringList moduli = base.startsWith(QStringLiteral("ui_")) ? QStringList{QStringLiteral("QtWidgets")}
                                                                          : ModuliQt(nome);
        if (moduli.isEmpty() || std::any_of(moduli.begin(), moduli.end(), [&](const QString &m) { return PuoUsare(da.livello, m); }))
            return {};
        return {Verdetto::ModuloQtVietato,
                QStringLiteral("%1 è di %2, che %3 non usa").arg(nome, moduli.join(u'/'), NomeLivello(da.livello))};
    }

private:
    Verdetto GiudicaNostro(const Posto &da, const QString &nostro) const
    {
        const Posto a = PostoDi(nostro);
        if (a.livello == Livello::Fuori)
            return {Verdetto::FuoriDaiLivelli, QStringLiteral("%1 non sta in nessun livello").arg(nostro)};
        if (a.livello > da.livello)
            return {Verdetto::VersoLAlto, QStringLiteral("%1 include %2 (%3), un livello più in alto")
                                              .arg(NomeLivello(da.livello), nostro, NomeLivello(a.livello))};
        if (a.livello != Livello::Moduli || da.livello != Livello::Moduli || a.modulo == da.modulo)
            return {};
        const qsizetype i = m_ordine.indexOf(da.modulo), j = m_ordine.indexOf(a.modulo);
        if (i < 0 || j < 0)
            return {Verdetto::ControOrdineModuli, QStringLiteral("il modulo %1 non è in VELMORA_ORDINE_MODULI (%2)")
                                                      .arg(i < 0 ? da.modulo : a.modulo, m_ordine.join(u' '))};
        if (j > i)
            return {Verdetto::ControOrdineModuli, QStringLiteral("il modulo %1 include %2, che nell'ordine dei moduli viene dopo (%3)")
                                                      .arg(da.modulo, nostro, m_ordine.join(u' '))};
        return {};
    }

    // Our file an include names (path from src/), or empty: a quoted one is looked
    // for beside the including file first, as the compiler does, then from src/.
    QString Risolvi(const QString &file, const QString &nome, bool virgolette) const
    {
        QStringList candidati;
        if (virgolette)
            candidati << QFileInfo(file).path() + u'/' + nome;
        candidati << nome;
        for (const QString &c : candidati) {
            const QString percorso = QDir::cleanPath(c);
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
            const QString percorso = nome.startsWith(m + u'/') ? nome : m + u'/' + nome;
            if (QFileInfo(m_includeQt + u'/' + percorso).isFile())
                moduli << m;
        }
        return moduli;
    }

    QString m_sorgenti, m_includeQt;
    QStringList m_ordine, m_moduliQt;
};

struct Scansione
{
    int inclusioni = 0;
    QStringList violazioni;   // "file:line: include: why"
};

// Every #include of the sources under `sorgenti`, and every header a form (.ui)
// makes its generated code include.
Scansione Scansiona(const QString &sorgenti, const RegoleInclusione &regole)
{
    static const QRegularExpression direttiva(QStringLiteral(R"(^\s*#\s*include\s*([<"][^>"]*[>"]))"));
    static const QRegularExpression intestazione(QStringLiteral(R"(<(header|include)(\s[^>]*)?>([^<]+)</\1>)"));
    QStringList files;
    QDirIterator it(sorgenti, {"*.h", "*.hpp", "*.cpp", "*.cc", "*.ui"}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext())
        files << QDir(sorgenti).relativeFilePath(it.next());
    files.sort();

    Scansione s;
    for (const QString &file : files) {
        QFile f(sorgenti + u'/' + file);
        if (!f.open(QIODevice::ReadOnly | QIODevice::Text)) {
            s.violazioni << file + QStringLiteral(": non si legge");
            continue;
        }
        const bool modulo = file.endsWith(QStringLiteral(".ui"));
        int riga = 0;
        while (!f.atEnd()) {
            const QString testo = QString::fromUtf8(f.readLine());
            ++riga;
            QStringList inclusioni;
            if (modulo) {
                for (auto m = intestazione.globalMatch(testo); m.hasNext();) {
                    const auto trovata = m.next();
                    inclusioni << (trovata.captured(2).contains(QStringLiteral("\"global\""))
                                       ? u'<' + trovata.captured(3) + u'>'
                                       : u'"' + trovata.captured(3) + u'"');
                }
            } else if (const auto m = direttiva.match(testo); m.hasMatch()) {
                inclusioni << m.captured(1);
            }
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
    QDir().mkpath(QFileInfo(percorso).path());
    QFile f(percorso);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(testo);
}

// A small tree where every layer and module includes only what it may.
void CreaAlberoInOrdine(const QString &sorgenti)
{
    Scrivi(sorgenti, "modules/CMakeLists.txt", "# order\nset(VELMORA_ORDINE_MODULI users patients record)\n");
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
    Scrivi(sorgenti, "modules/record/Cartella.ui",
           "<ui version=\"4.0\">\n <customwidgets><customwidget><class>Pazienti</class>"
           "<header>modules/patients/Pazienti.h</header></customwidget></customwidgets>\n</ui>\n");
    Scrivi(sorgenti, "app/Principale.h", "#pragma once\n#include \"modules/record/Cartella.h\"\n#include <QMainWindow>\n");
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

Q_DECLARE_METATYPE(Verdetto::Tipo)

class TestArchitettura : public QObject
{
    Q_OBJECT
    QTemporaryDir m_albero;
    std::unique_ptr<RegoleInclusione> m_regole;

    QString sorgentiDi(const QTemporaryDir &d) const { return d.filePath(QStringLiteral("src")); }

private slots:
    void initTestCase()
    {
        QVERIFY2(QFileInfo(QStringLiteral(VELMORA_QT_INCLUDE_DIR "/QtCore/QString")).isFile(), VELMORA_QT_INCLUDE_DIR);
        QVERIFY(m_albero.isValid());
        CreaAlberoInOrdine(sorgentiDi(m_albero));
        const QStringList ordine = OrdineModuli(sorgentiDi(m_albero));
        QCOMPARE(ordine, (QStringList{"users", "patients", "record"}));
        m_regole = std::make_unique<RegoleInclusione>(sorgentiDi(m_albero), QStringLiteral(VELMORA_QT_INCLUDE_DIR), ordine);
    }

    void giudizio_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("inclusione");
        QTest::addColumn<Verdetto::Tipo>("atteso");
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
        // Modules, in the order users, patients, record.
        caso("modulo precedente", "modules/record/Cartella.cpp", "\"modules/patients/Pazienti.h\"", Verdetto::Ammesso);
        caso("stesso modulo", "modules/record/Altro.cpp", "\"modules/record/Cartella.h\"", Verdetto::Ammesso);
        caso("modulo successivo", "modules/users/Utenti.cpp", "\"modules/patients/Pazienti.h\"", Verdetto::ControOrdineModuli);
        caso("modulo successivo relativo", "modules/patients/Pazienti.cpp", "\"../record/Cartella.h\"",
             Verdetto::ControOrdineModuli);
        caso("modulo non dichiarato", "modules/drugs/Farmaci.cpp", "\"modules/record/Cartella.h\"",
             Verdetto::ControOrdineModuli);
        caso("widget in un modulo", "modules/users/Utenti.cpp", "\"ui/Finestra.h\"", Verdetto::Ammesso);
        // Qt modules, looked up where Qt is installed.
        caso("QWidget in data", "data/Dati.cpp", "<QWidget>", Verdetto::ModuloQtVietato);
        caso("QSqlQuery in core", "core/Base.cpp", "<QSqlQuery>", Verdetto::ModuloQtVietato);
        caso("QGuiApplication in data", "data/Dati.cpp", "<QGuiApplication>", Verdetto::ModuloQtVietato);
        caso("QFileDialog in print", "print/Stampa.cpp", "<QFileDialog>", Verdetto::ModuloQtVietato);
        caso("modulo intero in core", "core/Base.cpp", "<QtWidgets>", Verdetto::ModuloQtVietato);
        caso("con la cartella del modulo", "data/Dati.cpp", "<QtWidgets/QLineEdit>", Verdetto::ModuloQtVietato);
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
        const RegoleInclusione regole(sorgenti, QStringLiteral(VELMORA_QT_INCLUDE_DIR), OrdineModuli(sorgenti));
        Scansione s = Scansiona(sorgenti, regole);
        QCOMPARE(s.inclusioni, 24);
        QVERIFY2(s.violazioni.isEmpty(), qPrintable(s.violazioni.join(u'\n')));

        Scrivi(sorgenti, "data/Dati.cpp",
               "#include \"data/Dati.h\"\n\n#include \"ui/Finestra.h\"\n#  include <QWidget>\n#include <QSqlError>\n");
        Scrivi(sorgenti, "modules/users/Utenti.ui",
               "<ui version=\"4.0\">\n <customwidgets><customwidget><class>Cartella</class>"
               "<header location=\"global\">modules/record/Cartella.h</header></customwidget></customwidgets>\n</ui>\n");
        s = Scansiona(sorgenti, regole);
        QCOMPARE(Posizioni(s.violazioni),
                 (QStringList{"data/Dati.cpp:3", "data/Dati.cpp:4", "modules/users/Utenti.ui:2"}));
        QVERIFY2(s.violazioni[0].contains(QStringLiteral("\"ui/Finestra.h\"")), qPrintable(s.violazioni[0]));
        QVERIFY2(s.violazioni[1].contains(QStringLiteral("QtWidgets")), qPrintable(s.violazioni[1]));
        QVERIFY2(s.violazioni[2].contains(QStringLiteral("<modules/record/Cartella.h>")), qPrintable(s.violazioni[2]));
    }

    // The program's own sources, with the module order they declare.
    void alberoReale()
    {
        const QString sorgenti = QStringLiteral(VELMORA_SRC_DIR);
        const QStringList ordine = OrdineModuli(sorgenti);
        QVERIFY2(!ordine.isEmpty(), "src/modules/CMakeLists.txt non dichiara set(VELMORA_ORDINE_MODULI ...)");
        const Scansione s = Scansiona(sorgenti, RegoleInclusione(sorgenti, QStringLiteral(VELMORA_QT_INCLUDE_DIR), ordine));
        QVERIFY(s.inclusioni > 0);
        for (const QString &v : s.violazioni)
            qInfo().noquote() << v;
        QVERIFY2(s.violazioni.isEmpty(),
                 qPrintable(QStringLiteral("%1 inclusioni fuori posto, elencate sopra").arg(s.violazioni.size())));
    }
};

QTEST_GUILESS_MAIN(TestArchitettura)
#include "tst_Architettura.moc"
