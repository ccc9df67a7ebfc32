/*
 * Drives the login dialog against a temporary archive holding two users: the doctor current when
 * the archive is built, who has a password of his own, and an administrator stored with the hash
 * of Config->PasswordIniziale. Each test gets a fresh archive from init, and cleanup drops it, so
 * a password changed in one data row never reaches the next. accedi fills and submits the dialog
 * and reports whether it was accepted. When the initial password is used, a handler registered
 * with QuandoAperto drives the change-password dialog that the login opens, and the archive's
 * recorded messages show what the user was told.
 */
#include "core/UConfig.h"
#include "core/UGlobal.h"
#include "modules/users/Password.h"
#include "modules/users/UCambioPassword.h"
#include "modules/users/ULogin.h"
#include "support/ArchivioTest.h"
#include "support/Modale.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlQuery>
#include <QTimer>
#include <QtTest>

// Logging in with the initial password, which every installation shares: the user
// chooses a personal one before going on.
class TestULogin : public QObject
{
    Q_OBJECT

    std::unique_ptr<ArchivioTemporaneo> m_archivio;
    int m_amministratore = 0;
    int m_medico = 0;

    // Returns the stored hash, so checks go through Password::Verifica rather than comparing text.
    QString passwordDi(int id)
    {
        return m_archivio->valore("SELECT \"Password\" FROM \"Medici\" WHERE \"IDMedico\" = ?", {id}).toString();
    }
    // Logs in as the user with the password; answers whether the login let the user in.
    bool accedi(const QString &utente, const QString &password)
    {
        TfrmLogin login(m_archivio->clinica());
        login.show();
        auto *utenti = Figlio<QComboBox>(&login, "cbUtenti");
        // findText gives -1 for a name not in the list, which leaves no user selected.
        utenti->setCurrentIndex(utenti->findText(utente));
        Figlio<QLineEdit>(&login, "edPassword")->setText(password);
        Figlio<QPushButton>(&login, "btAccedi")->click();
        // The dialog is accepted only when the login let the user in; a refused or cancelled login
        // leaves another result.
        return login.result() == QDialog::Accepted;
    }

private slots:
    void init()
    {
        // A doctor with a password of his own, and the administrator still on the initial one.
        m_archivio = std::make_unique<ArchivioTemporaneo>(1);
        QVERIFY2(m_archivio->pronto(), qPrintable(m_archivio->errore()));
        // This doctor is the one passwordPropriaNonChiede logs in as, with the password he already
        // has.
        m_medico = IDMedicoCorrente;
        QVERIFY(m_archivio->esegui("INSERT INTO \"Medici\" (\"UserName\", \"Password\", \"TipoUtente\") VALUES (?, ?, 0)",
                                   {QStringLiteral("Amministratore"), Password::Hash(Config->PasswordIniziale)}));
        // The new row takes the highest id; it is read back so it can be compared with
        // IDMedicoCorrente after a login.
        m_amministratore = m_archivio->valore("SELECT max(\"IDMedico\") FROM \"Medici\"").toInt();
        // Resetting to a known value lets the cancelled row show that a refused login leaves the
        // current user as it was.
        IDMedicoCorrente = 1;
    }
    void cleanup() { m_archivio.reset(); }

    void passwordIniziale_data()
    {
        QTest::addColumn<bool>("conferma");
        QTest::newRow("nuova scelta") << true;
        QTest::newRow("cambio annullato") << false;
    }
    void passwordIniziale()
    {
        QFETCH(bool, conferma);
        QString utente;
        QStringList messaggiNelCambio;
        bool apertoDopoErrore = false;
        QuandoAperto<TfrmCambioPassword>([&](TfrmCambioPassword *f) {
            utente = Figlio<QLabel>(f, "lbNomeUtente")->text();
            // Cancelling the change must also refuse the login, which the "cambio annullato" row
            // checks.
            if (!conferma) {
                Figlio<QPushButton>(f, "btAnnulla")->click();
                return;
            }
            // The first attempt reuses the initial password. The dialog must refuse it, stay open
            // and show one message, and both are captured before the second, valid attempt.
            for (const char *campo : {"edNuovaPassword", "edRipetiPassword"})
                Figlio<QLineEdit>(f, campo)->setText(QStringLiteral("tulipano"));
            Figlio<QPushButton>(f, "btConferma")->click();
            apertoDopoErrore = f->isVisible();
            messaggiNelCambio = m_archivio->risposte().testi();
            for (const char *campo : {"edNuovaPassword", "edRipetiPassword"})
                Figlio<QLineEdit>(f, campo)->setText(QStringLiteral("Girasole7"));
            Figlio<QPushButton>(f, "btConferma")->click();
        });
        // The administrator's hash was made from Config->PasswordIniziale, and the test expects
        // "tulipano" to match it, so the change dialog opens.
        const bool entrato = accedi(QStringLiteral("Amministratore"), QStringLiteral("tulipano"));
        QCOMPARE(utente, QStringLiteral("Amministratore"));
        QCOMPARE(entrato, conferma);
        QCOMPARE(IDMedicoCorrente, conferma ? m_amministratore : 1);
        // A confirmed change replaces the initial password with the new one. A cancelled change
        // leaves the initial one untouched, and the other user's password never changes.
        QCOMPARE(Password::Verifica(passwordDi(m_amministratore), QStringLiteral("Girasole7")), conferma);
        QCOMPARE(Password::Verifica(passwordDi(m_amministratore), QStringLiteral("tulipano")), !conferma);
        QVERIFY(Password::Verifica(passwordDi(m_medico), QStringLiteral("segreto1")));
        if (conferma) {
            QVERIFY(apertoDopoErrore);
            QCOMPARE(messaggiNelCambio,
                     QStringList{QStringLiteral("La nuova Password deve essere diversa da quella iniziale!")});
            // The next login takes the new password, without asking again.
            QVERIFY(accedi(QStringLiteral("Amministratore"), QStringLiteral("Girasole7")));
        } else {
            QCOMPARE(m_archivio->risposte().testi(),
                     QStringList{QString::fromUtf8("Per accedere è necessario scegliere una nuova password.")});
        }
    }

    // A user with a password of his own goes straight in.
    void passwordPropriaNonChiede()
    {
        bool chiesto = false;
        // Polls every 10 ms for a change-password dialog. If one appears, it is noted and
        // rejected, so the login cannot wait on it forever.
        QTimer sentinella;
        connect(&sentinella, &QTimer::timeout, this, [&chiesto] {
            if (auto *f = qobject_cast<TfrmCambioPassword *>(QApplication::activeModalWidget())) {
                chiesto = true;
                f->reject();
            }
        });
        sentinella.start(10);
        QVERIFY(accedi(QStringLiteral("Utente1"), QStringLiteral("segreto1")));
        QVERIFY(!chiesto);
        QCOMPARE(IDMedicoCorrente, m_medico);
        QVERIFY(m_archivio->risposte().testi().isEmpty());
    }
};

QTEST_MAIN(TestULogin)
#include "tst_ULogin.moc"
