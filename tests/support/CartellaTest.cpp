/*
 * Sets up a started program with a current patient for clinical-record form tests, and drives form
 * controls by object name. CartellaAperta builds the archive, then the main window, then a
 * patient; the destructor closes patient forms and releases the window before the archive.
 */
#include "CartellaTest.h"

#include "core/UGlobal.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QLineEdit>
#include <QtTest>

CartellaAperta::CartellaAperta(int tipoUtente, const QString &cognome, const QString &nome, const QString &nascitaISO)
    : m_archivio(std::make_unique<ArchivioTemporaneo>(tipoUtente))
{
    // Without a ready archive no window or patient is made, so pronta() stays false.
    if (!m_archivio->pronto())
        return;
    m_principale = std::make_unique<TfrmPrincipale>();
    const int id = m_archivio->nuovoPaziente(cognome, nome, {{"Data_nascita", nascitaISO}});
    // m_paziente is set only when both the insert and the selection succeed.
    if (id > 0 && ImpostaPazienteCorrente(id))
        m_paziente = id;
}

CartellaAperta::~CartellaAperta()
{
    if (m_principale)
        ChiudiFormPazienti();
    // Released in reverse order of construction: window first, then archive.
    m_principale.reset();
    m_archivio.reset();
}

int CartellaAperta::conta(const QString &tabella)
{
    return m_archivio
        ->valore(QStringLiteral("SELECT count(*) FROM \"%1\" WHERE \"IDPaziente\" = ?").arg(tabella), {m_paziente})
        .toInt();
}

namespace AzioniForm {

void Premi(QWidget *form, const char *pulsante)
{
    auto *b = form->findChild<QAbstractButton *>(QString::fromLatin1(pulsante));
    // QVERIFY2 fails the test and returns from this helper only; the calling test goes on.
    QVERIFY2(b, pulsante);
    b->click();
}

void Scrivi(QWidget *form, const char *campo, const QString &testo)
{
    auto *e = form->findChild<QLineEdit *>(QString::fromLatin1(campo));
    QVERIFY2(e, campo);
    // Select-all plus Delete clears through key events, so edits are signalled as for a user.
    e->selectAll();
    QTest::keyClick(e, Qt::Key_Delete);
    if (!testo.isEmpty())
        QTest::keyClicks(e, testo);
}

void Scegli(QWidget *form, const char *combo, const QString &voce)
{
    auto *c = form->findChild<QComboBox *>(QString::fromLatin1(combo));
    QVERIFY2(c, combo);
    // findText gives -1 for a missing entry, which leaves no item selected.
    c->setCurrentIndex(c->findText(voce));
}
}
