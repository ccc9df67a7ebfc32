#pragma once
#include "ArchivioTest.h"
#include "app/UPrincipale.h"

#include <QCoreApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <memory>

class QWidget;

// For the clinical-record form tests: a started program (main window, fresh archive,
// logged-in user) with a current patient. The patient forms are closed on the way out.
class CartellaAperta
{
public:
    CartellaAperta(int tipoUtente, const QString &cognome, const QString &nome, const QString &nascitaISO);
    ~CartellaAperta();

    bool pronta() const { return m_paziente > 0; }
    QString errore() const { return m_archivio->errore(); }
    ArchivioTemporaneo &archivio() { return *m_archivio; }
    TfrmPrincipale &principale() { return *m_principale; }
    int paziente() const { return m_paziente; }
    // Rows of the current patient in a clinical table.
    int conta(const QString &tabella);

    // The open MDI child of type T (closed ones gone first), or nullptr.
    template <class T>
    T *figlio()
    {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        for (QMdiSubWindow *f : m_principale->AreaMDI()->subWindowList())
            if (auto *l = qobject_cast<T *>(f->widget()))
                return l;
        return nullptr;
    }

private:
    std::unique_ptr<ArchivioTemporaneo> m_archivio;
    std::unique_ptr<TfrmPrincipale> m_principale;
    int m_paziente = 0;
};

// What a user does in a form, by the controls' names.
namespace AzioniForm {
void Premi(QWidget *form, const char *pulsante);
// Replaces the text of a line edit by typing, as the user does (edits are signalled).
void Scrivi(QWidget *form, const char *campo, const QString &testo);
void Scegli(QWidget *form, const char *combo, const QString &voce);
}
