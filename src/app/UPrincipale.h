#pragma once
#include <QHash>
#include <QMainWindow>
#include <functional>

class QAction;
class QLabel;
class QMdiArea;
class QMenu;
class QTimer;
class QTreeWidget;
class QTreeWidgetItem;
class BarraNavigazione;

// What a click on a node of the record tree opens.
enum class VoceCartella {
    Nessuna, Anagrafe, Esenzioni, Generale, Sportiva, Abitudini, GinecOstetrica, Handicap,
    Lavorativa, Allergologica, PatologicaRemota, Familiare, Vaccinazioni, Problemi, Visite,
    Terapie, Richieste, RicettaLibera
};
VoceCartella VoceDaDidascalia(const QString &didascalia);

// Sizes of the navigation bar by screen size (unchanged width answers 0).
int LarghezzaNavigazionePerSchermo(int larghezzaSchermo);
int AltezzaProblemiPerSchermo(int altezzaSchermo);

// Node data of the diary and problem trees.
struct TDatiNodo
{
    int CodiceEvento = 0;
    int IDRecordEvento = 0;
};

class TfrmPrincipale : public QMainWindow
{
    Q_OBJECT
public:
    explicit TfrmPrincipale(QWidget *parent = nullptr);
    ~TfrmPrincipale() override;

    QMdiArea *AreaMDI() const { return m_area; }
    QAction *Azione(const QString &nome) const { return m_azioni.value(nome); }
    QTreeWidget *AlberoCartella() const { return m_tvCartella; }
    QTreeWidget *AlberoDiario() const { return m_tvDiario; }
    QTreeWidget *AlberoProblemi() const { return m_tvProblemi; }
    QLabel *Pannello(int indice) const;
    // Room taken on the left by the navigation bar; forms are centred in what is left.
    int LarghezzaBarraNavigazione() const;
    int SinistraSplitter() const;
    int AltezzaBarraStato() const;

    // Binds an action to what it does and enables it. Actions of modules not
    // built yet stay disabled.
    void CollegaAzione(const QString &nome, std::function<void()> esegui);

    // Caption of the exemptions node ("Esenzioni" or "Esenzioni (n)").
    void ImpostaDidascaliaEsenzioni(int numero);
    void SvuotaAlberiPaziente();
    void AdattaAlloSchermo(int larghezza, int altezza);
    void CostruisciMenuPlugin();

    QTimer *TimerGestionePazienti() const { return m_timerPazienti; }
    QTimer *TimerAppuntamenti() const { return m_timerAppuntamenti; }
    QTimer *TimerScadenze() const { return m_timerScadenze; }

signals:
    void voceCartellaScelta(VoceCartella voce);
    void voceDiarioScelta(int codiceEvento, int idRecord);
    void problemaScelto(int idProblemaCorrente);

private:
    QAction *creaAzione(const QString &nome, const QString &didascalia, const QKeySequence &scorciatoia = {});
    void creaAzioni();
    void creaMenu();
    void creaBarraStrumenti();
    void creaNavigazione();
    void creaBarraStato();
    void creaAlberoCartella();

    QMdiArea *m_area;
    QHash<QString, QAction *> m_azioni;
    QMenu *m_menuUtility = nullptr;
    QMenu *m_menuPlugin = nullptr;
    BarraNavigazione *m_navigazione = nullptr;
    QTreeWidget *m_tvCartella = nullptr;
    QTreeWidget *m_tvDiario = nullptr;
    QTreeWidget *m_tvProblemi = nullptr;
    QTreeWidgetItem *m_nodoEsenzioni = nullptr;
    QList<QLabel *> m_pannelli;
    QTimer *m_timerPazienti;
    QTimer *m_timerAppuntamenti;
    QTimer *m_timerScadenze;
};

extern TfrmPrincipale *frmPrincipale;
