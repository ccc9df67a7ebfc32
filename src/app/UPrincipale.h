#pragma once
#include <QHash>
#include <QSet>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <functional>

#include "ui/FinestraPrincipale.h"

class QAction;
class QLabel;
class QMenu;
class QTimer;
class QTreeWidget;
class QTreeWidgetItem;
class QTreeWidgetItem;
class BarraNavigazione;

// What a click on a node of the record tree opens.
enum class VoceCartella {
    Nessuna, Anagrafe, Esenzioni, Generale, Sportiva, Abitudini, GinecOstetrica, Handicap,
    Lavorativa, Allergologica, PatologicaRemota, Familiare, Vaccinazioni, Problemi, Visite,
    Terapie, Richieste, RicettaLibera, Documenti, Prontuario
};
VoceCartella VoceDaDidascalia(const QString &didascalia);
// Where a node's caption (picture and text) ends, in its tree's viewport: clicks
// further right on the row are not clicks on the node.
int FineDidascalia(const QTreeWidget *albero, const QTreeWidgetItem *nodo);
// Where a diary or problem node keeps what it opens: QPoint(CodiceEvento, IDRecordEvento).
inline constexpr int RuoloDatiNodo = Qt::UserRole + 1;

// Sizes of the navigation bar by screen size (unchanged width answers 0).
int LarghezzaNavigazionePerSchermo(int larghezzaSchermo);
int AltezzaProblemiPerSchermo(int altezzaSchermo);

// Node data of the diary and problem trees.
struct TDatiNodo
{
    int CodiceEvento = 0;
    int IDRecordEvento = 0;
};

class TfrmPrincipale : public QMainWindow, public TFinestraPrincipale
{
    Q_OBJECT
public:
    explicit TfrmPrincipale(QWidget *parent = nullptr);
    ~TfrmPrincipale() override;

    QMainWindow *Finestra() override { return this; }
    QMdiArea *AreaMDI() const override { return m_area; }
    QAction *Azione(const QString &nome) const { return m_azioni.value(nome); }
    QTreeWidget *AlberoCartella() const { return m_tvCartella; }
    QTreeWidget *AlberoDiario() const { return m_tvDiario; }
    QTreeWidget *AlberoProblemi() const { return m_tvProblemi; }
    QLabel *Pannello(int indice) const;
    // Room taken on the left by the navigation bar; forms are centred in what is left.
    int LarghezzaBarraNavigazione() const override;
    // The width the user dragged the navigation bar to, kept for the next start.
    void SalvaLarghezzaNavigazione();
    int SinistraSplitter() const override;
    int AltezzaBarraStato() const override;
    void ArmaControlloScadenze() override;
    void SospendiTimer() override;
    void RiprendiTimer() override;

    // Binds an action to what it does and enables it. Actions of modules not
    // built yet stay disabled.
    void CollegaAzione(const QString &nome, std::function<void()> esegui);
    // The action does something in this build (its module is there).
    bool AzioneDisponibile(const QString &nome) const { return m_collegate.contains(nome); }

    // Caption of the exemptions node ("Esenzioni" or "Esenzioni (n)").
    void ImpostaDidascaliaEsenzioni(int numero);
    void SvuotaAlberiPaziente();
    void AdattaAlloSchermo(int larghezza, int altezza);
    void CostruisciMenuPlugin();

    // The start of a run, in its order: archive check, connections, folders, login,
    // doctor data, safety copy, no current patient, timers, roles, title. False
    // means the program must end.
    bool Avvia(const QStringList &argomenti);
    static bool AvvioAlPrimoShow;   // set by the program; tests call Avvia themselves
    void ApplicaRuoli();

    // What the record tree, the diary and the problem tree open: each module
    // registers its opener once it exists.
    void RegistraVoce(VoceCartella voce, std::function<void()> apri);
    void RegistraEvento(int codiceEvento, std::function<void(int idRecord)> apri);
    void RegistraProblema(std::function<void(int idProblemaCorrente)> apri);
    bool VoceRegistrata(VoceCartella voce) const { return m_voci.contains(int(voce)); }
    void ApriVoce(VoceCartella voce);
    void ApriEvento(int codiceEvento, int idRecord);

    // Shows an MDI child list, creating it only when none is open.
    template <class T>
    T *MostraFiglio(const std::function<T *()> &crea) { return ::MostraFiglio<T>(crea); }

    // Closing the program as a shutdown or a stop signal asks for it: the open forms
    // save their changes without asking, as at a change of patient. False when a form
    // stayed open (its save failed, and it said why).
    bool ChiudiSalvando();
    // The end of the desktop session: the open forms close; with the user at hand they
    // ask about their changes and false ("Annulla") asks the session to stop, without
    // they save as at a change of patient.
    bool FineSessione(bool interazione);

    QTimer *TimerGestionePazienti() const { return m_timerPazienti; }
    QTimer *TimerAppuntamenti() const { return m_timerAppuntamenti; }
    QTimer *TimerScadenze() const { return m_timerScadenze; }

signals:
    void voceCartellaScelta(VoceCartella voce);
    void voceDiarioScelta(int codiceEvento, int idRecord);
    void problemaScelto(int idProblemaCorrente);

protected:
    void showEvent(QShowEvent *e) override;
    // Every open form closes through its own closing first; one left open keeps the
    // program open.
    void closeEvent(QCloseEvent *e) override;

private:
    void collegaAzioni();
    void mostraPaziente();
    void caricaDiarioClinico();
    void caricaProblemi();
    void mostraScadenze(const QString &testo, bool prossima);
    void tickTimerPazienti();
    void tickTimerAppuntamenti();
    QSet<QString> m_collegate;   // actions bound to a module
    QHash<int, std::function<void()>> m_voci;
    QHash<int, std::function<void(int)>> m_eventi;
    std::function<void(int)> m_apriProblema;
    bool m_avviato = false;
    bool m_chiusuraSalvando = false;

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
    int m_sospensioni = 0;
    int m_larghezzaNavigazione = 0;   // as the start set it, or as last saved
    QList<QTimer *> m_timerSospesi;   // running when the first suspension began
};

extern TfrmPrincipale *frmPrincipale;

// The shared routines of the current patient live with it.
#include "ui/PazienteCorrente.h"
