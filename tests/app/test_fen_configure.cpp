/*
 * Drives the key-entry dialog against FakeClient: each test scripts the answer to up, opens the
 * dialog through openDialog, enters a key, presses OK, waits for EnrolmentEnded and then compares
 * the recorded client calls with the shown message texts. The module's handler and the message box
 * handler both feed m_boxes, so no real box blocks the run and every text can be compared. Dialogs
 * come from FEN_Configure::Instance, are remembered in m_opened and deleted after each test, while
 * init clears boxes, calls and scripts so rows stay independent. Other tests cover layout, focus,
 * keys, modality and resizing.
 */
#include "EndOfLine.h"
#include "FEN_Configure.h"
#include "FakeClient.h"
#include "MessageBox.h"
#include "NetBirdModule.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

// Lets a scripted reply travel as a data column.
Q_DECLARE_METATYPE(FakeClient::Reply)

namespace {

// A status query that fails between the enrolment's end and its box: on every
// queued call that reaches the watched object (the enrolment's answer among
// them), a status output that is not JSON is handed to the module first, which
// keeps it as its last message.
class StatusLandsFirst : public QObject {
public:
    explicit StatusLandsFirst(QByteArray output) : m_output(std::move(output)) {}
    // Counts the events on which the status output was handed over and not taken as a status.
    int landed = 0;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // Only queued calls (MetaCall events) trigger it, so the status output reaches the module
        // just before the enrolment's queued answer is handled.
        if (event->type() == QEvent::MetaCall && !NetBirdModule::NBStatusFromOutput(m_output))
            ++landed;
        // The base result lets the event still reach the dialog.
        return QObject::eventFilter(watched, event);
    }

private:
    QByteArray m_output;
};

} // namespace

class TestFenConfigure : public QObject {
    Q_OBJECT

    FakeClient *m_fake = nullptr;
    QStringList m_boxes;           // texts of the message boxes shown
    // A QPointer turns null when its dialog deletes itself, so cleanup deletes only what is left;
    // deleting a null pointer does nothing.
    QList<QPointer<FEN_Configure>> m_opened;

    FEN_Configure *openDialog()
    {
        // Recorded at once so cleanup deletes it even if a later check fails.
        FEN_Configure *d = FEN_Configure::Instance();
        m_opened << d;
        d->show();
        d->activateWindow();
        // Focus and keyboard tests need an active window; a miss only warns, and the checks that
        // follow fail on their own.
        if (!QTest::qWaitForWindowActive(d))
            qWarning("dialog not active");
        return d;
    }

    // Presses OK and waits until the enrolment's outcome has been told.
    static bool pressOkAndWait(FEN_Configure *d)
    {
        // The spy exists before the click so an outcome told during the click is not missed; false
        // means nothing was told within 30 s.
        QSignalSpy told(d, &FEN_Configure::EnrolmentEnded);
        d->BTN_Valide()->click();
        return told.wait(30000);
    }

    QStringList enrolment(const QString &key) const
    {
        // The key travels as one separate argument after -k, and both URLs are NB_URL_Default.
        return {"up", "--management-url", NB_URL_Default(), "--admin-url", NB_URL_Default(), "-k", key};
    }

private slots:
    void initTestCase()
    {
        m_fake = new FakeClient;
        // The check after it counts on a box being raised at start when the client is not found.
        NetBirdModule::InitModule([this](const QString &text) { m_boxes << text; });
        QVERIFY(m_boxes.isEmpty()); // the client was found
        // Every message box goes to m_boxes instead of the screen, so nothing waits for a click.
        SetMessageBoxHandler([this](const QString &text) { m_boxes << text; });
    }

    void init()
    {
        m_boxes.clear();
        m_fake->clearCalls();
        m_fake->clearScript();
    }

    void cleanup()
    {
        for (const auto &d : std::as_const(m_opened))
            delete d.data();
        m_opened.clear();
    }

    void cleanupTestCase()
    {
        // Both handlers capture this, so the box handler is cleared before the test object and the
        // fake go away.
        SetMessageBoxHandler({});
        delete m_fake;
    }

    void settings()
    {
        FEN_Configure *d = openDialog();
        QCOMPARE(d->windowTitle(), QString("KYPVPN - Configuration"));
        QCOMPARE(d->size(), QSize(362, 92));
        QCOMPARE(d->minimumSize(), QSize(64, 64));
        QCOMPARE(d->maximumSize(), QSize(32000, 32000));
        const Qt::WindowFlags f = d->windowFlags();
        QVERIFY(f.testFlag(Qt::WindowTitleHint));
        QVERIFY(f.testFlag(Qt::CustomizeWindowHint));
        // With no close, minimize or maximize button, only the two buttons and the keys leave the
        // dialog.
        QVERIFY(!f.testFlag(Qt::WindowCloseButtonHint));
        QVERIFY(!f.testFlag(Qt::WindowMinimizeButtonHint));
        QVERIFY(!f.testFlag(Qt::WindowMaximizeButtonHint));

        QCOMPARE(d->BTN_Valide()->geometry(), QRect(271, 58, 80, 22));
        QCOMPARE(d->BTN_Annule()->geometry(), QRect(179, 58, 80, 22));
        QCOMPARE(d->SAI_Cle()->geometry(), QRect(11, 31, 340, 22));
        QCOMPARE(d->LBL_SAICle()->geometry(), QRect(11, 9, 340, 20));
        QCOMPARE(d->BTN_Valide()->text(), QString("OK"));
        QCOMPARE(d->BTN_Annule()->text(), QString("Annuler"));
        QCOMPARE(d->LBL_SAICle()->text(), QString("Clé de Configuration ..."));
        QVERIFY(d->LBL_SAICle()->font().bold());
        QVERIFY(!d->BTN_Valide()->font().bold());
        QVERIFY(d->SAI_Cle()->text().isEmpty());
        // Black text on a white field, and a black label.
        QCOMPARE(d->SAI_Cle()->palette().color(QPalette::Base), QColor(0xFF, 0xFF, 0xFF));
        QCOMPARE(d->SAI_Cle()->palette().color(QPalette::Text), QColor(0x00, 0x00, 0x00));
        QCOMPARE(d->LBL_SAICle()->palette().color(QPalette::WindowText), QColor(0x00, 0x00, 0x00));
    }

    void keyFieldIsMaskedAndUnlimited()
    {
        FEN_Configure *d = openDialog();
        QCOMPARE(d->SAI_Cle()->echoMode(), QLineEdit::Password);
        // QLineEdit cuts text at 32767 characters by default, so 100000 surviving shows the limit
        // was lifted; the typed keys land after it.
        const QString longKey(100000, QChar('k'));
        d->SAI_Cle()->setText(longKey);
        QCOMPARE(d->SAI_Cle()->text(), longKey);
        QTest::keyClicks(d->SAI_Cle(), "xyz");
        QCOMPARE(d->SAI_Cle()->text().size(), longKey.size() + 3);
    }

    void tabOrder()
    {
        FEN_Configure *d = openDialog();
        QCOMPARE(QApplication::focusWidget(), d->SAI_Cle());
        // Tab runs from the field to OK, Annuler, then back to the field.
        const QList<QWidget *> expected{d->BTN_Valide(), d->BTN_Annule(), d->SAI_Cle()};
        for (QWidget *w : expected) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            QCOMPARE(QApplication::focusWidget(), w);
        }
        QCOMPARE(d->LBL_SAICle()->focusPolicy(), Qt::NoFocus);
    }

    void emptyKeyDoesNothing()
    {
        FEN_Configure *d = openDialog();
        d->BTN_Valide()->click();
        // An empty key starts no client, shows no box and keeps the same dialog.
        QVERIFY(m_fake->calls().isEmpty());
        QVERIFY(m_boxes.isEmpty());
        QVERIFY(d->isVisible());
        QCOMPARE(FEN_Configure::Instance(), d);
    }

    void keyReachesClientUnchanged_data()
    {
        QTest::addColumn<QString>("key");
        QTest::newRow("uuid") << "A1B2C3D4-E5F6-4711-8A9B-0C1D2E3F4A5B";
        // Blanks, quotes, semicolons and $(x) must reach the client untouched as one argument,
        // neither split, trimmed nor read by a shell.
        QTest::newRow("blanks and shell characters") << R"(  a b ; & | $(x) "q" 'q' %2 )";
        QTest::newRow("blanks only") << "   ";
        // %1 and %3 would be replaced if the key went through QString::arg, and the -k after the
        // newline must stay inside the key.
        QTest::newRow("placeholders and newline") << "%1 %3\n-k";
    }

    void keyReachesClientUnchanged()
    {
        QFETCH(QString, key);
        m_fake->script("up", FakeClient::Printing(FakeClient::readFixture("up_success_stdout.txt"), {}, 0));
        QStringList logged;
        // A QtMessageHandler is a plain function pointer, so the lambda cannot capture; this
        // static pointer carries the list into it.
        static QStringList *sink;
        sink = &logged;
        const QtMessageHandler previous = qInstallMessageHandler(
            [](QtMsgType, const QMessageLogContext &, const QString &msg) { *sink << msg; });

        FEN_Configure *d = openDialog();
        QPointer<FEN_Configure> guard(d);
        d->SAI_Cle()->setText(key);
        QVERIFY(pressOkAndWait(d));
        // Put back once the enrolment has ended, so later tests log as usual.
        qInstallMessageHandler(previous);

        QCOMPARE(m_fake->calls(), QList<QStringList>{enrolment(key)});
        QCOMPARE(m_boxes, QStringList{"Configuration Effective !"});
        // The trimmed key must appear in no logged line; a key of blanks only leaves nothing to
        // search for.
        const QString visible = key.trimmed();
        for (const QString &line : std::as_const(logged))
            QVERIFY2(visible.isEmpty() || !line.contains(visible), "the key was logged");
        // Closed, and never handed out again.
        QVERIFY(!guard || !guard->isVisible());
        // After success the dialog is closed and Instance builds a new one, recorded for cleanup.
        QVERIFY(FEN_Configure::Instance() != guard.data());
        m_opened << FEN_Configure::Instance();
    }

    void failureShowsClientOutput_data()
    {
        QTest::addColumn<FakeClient::Reply>("answer");
        QTest::addColumn<QByteArray>("statusMeanwhile"); // a failed status query's output, landing before the box
        QTest::addColumn<QString>("expected");
        const char *fixtures[] = {"up_fail_daemon_not_running_stderr.txt",
                                  "up_fail_malformed_setup_key_stderr_v0.52plus.txt",
                                  "up_fail_unknown_or_revoked_setup_key_stderr_v0.52plus.txt"};
        for (const char *name : fixtures) {
            const QByteArray err = FakeClient::readFixture(name);
            // Error box: the --ERREUR-- header, an end of line, then the client's error output as
            // it was.
            QTest::newRow(name) << FakeClient::Printing({}, err, 1) << QByteArray()
                                << "--ERREUR--" + EndOfLine() + QString::fromUtf8(err);
        }
        // With no output the box holds only the header and the end of line.
        QTest::newRow("no output") << FakeClient::Printing({}, {}, 1) << QByteArray() << "--ERREUR--" + EndOfLine();
        // An exit code of 0 is not enough: output without the word still counts as a failure.
        QTest::newRow("exit 0 without the word") << FakeClient::Printing("Error: timeout\n", {}, 0) << QByteArray()
                                                 << "--ERREUR--" + EndOfLine() + "Error: timeout\n";
        // A runaway client: the box keeps the last 4000 characters, where
        // the client prints its error.
        const QByteArray flood = QByteArray("retrying login ...\n").repeated(12000) + "Error: setup key is invalid\n";
        // 12000 copies of a 19-character line make 228000 characters plus the error line; the box
        // keeps the last 4000, which still hold the error, after a "[…] " marker.
        QTest::newRow("huge output") << FakeClient::Printing(flood, {}, 1) << QByteArray()
                                     << "--ERREUR--" + EndOfLine() + "[…] " + QString::fromUtf8(flood.right(4000));
        // A refresh's status query (on its own thread) fails after the
        // enrolment has ended and before its box: the box still shows the
        // enrolment's output, not the status text.
        const QByteArray err = FakeClient::readFixture("up_fail_daemon_not_running_stderr.txt");
        // This status output is plain text, not JSON, so the module keeps it as its last message
        // just before the enrolment's answer is handled.
        QTest::newRow("status query fails meanwhile")
            << FakeClient::Printing({}, err, 1)
            << FakeClient::readFixture("status_json_stdout_is_plain_text_when_needslogin_v0.66_and_older.txt")
            << "--ERREUR--" + EndOfLine() + QString::fromUtf8(err);
    }

    void failureShowsClientOutput()
    {
        QFETCH(FakeClient::Reply, answer);
        QFETCH(QByteArray, statusMeanwhile);
        QFETCH(QString, expected);
        m_fake->script("up", answer);
        FEN_Configure *d = openDialog();
        d->SAI_Cle()->setText("bad-key");
        {
            // The filter lives in this block and is removed before the block ends, so it is never
            // destroyed while installed.
            StatusLandsFirst status(statusMeanwhile);
            if (!statusMeanwhile.isEmpty())
                d->installEventFilter(&status);
            QVERIFY(pressOkAndWait(d));
            d->removeEventFilter(&status);
            if (!statusMeanwhile.isEmpty()) {
                // landed proves the status output came first, and the module's last message is
                // that text, not the enrolment's output.
                QVERIFY(status.landed > 0);
                QCOMPARE(NetBirdModule::NBSH_LastMessage(), QString::fromUtf8(statusMeanwhile));
            }
        }

        // After a failure the dialog stays open, same instance, key kept, so the user can correct
        // it.
        QCOMPARE(m_boxes, QStringList{expected});
        QVERIFY(d->isVisible());
        QCOMPARE(d->SAI_Cle()->text(), QString("bad-key"));
        QCOMPARE(FEN_Configure::Instance(), d);

        // Corrected key, new try.
        m_fake->script("up", FakeClient::Printing("Connected\n", {}, 0));
        d->SAI_Cle()->setText("good-key");
        QVERIFY(pressOkAndWait(d));
        // Both tries reach the client in order, each with its own key.
        QCOMPARE(m_fake->calls(), (QList<QStringList>{enrolment("bad-key"), enrolment("good-key")}));
        QCOMPARE(m_boxes.last(), QString("Configuration Effective !"));
    }

    void keyboard_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<bool>("focusOnCancel");
        QTest::addColumn<bool>("enrols");
        QTest::newRow("Return in the field presses OK") << int(Qt::Key_Return) << false << true;
        QTest::newRow("Enter presses OK") << int(Qt::Key_Enter) << false << true;
        // Return presses OK even with the focus on Annuler.
        QTest::newRow("Return with the focus on Annuler presses OK") << int(Qt::Key_Return) << true << true;
        QTest::newRow("Escape presses Annuler") << int(Qt::Key_Escape) << false << false;
    }

    void keyboard()
    {
        QFETCH(int, key);
        QFETCH(bool, focusOnCancel);
        QFETCH(bool, enrols);
        m_fake->script("up", FakeClient::Printing({}, "Error: nope\n", 1));
        FEN_Configure *d = openDialog();
        QPointer<FEN_Configure> guard(d);
        QTest::keyClicks(d->SAI_Cle(), "typed key");
        if (focusOnCancel)
            d->BTN_Annule()->setFocus();
        QSignalSpy cancelled(d->BTN_Annule(), &QPushButton::clicked);
        QSignalSpy told(d, &FEN_Configure::EnrolmentEnded);
        // The key goes to whichever widget has the focus, the field or Annuler.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key(key));

        if (enrols) {
            QVERIFY(told.wait(30000));
            QCOMPARE(m_fake->calls(), QList<QStringList>{enrolment("typed key")});
            QCOMPARE(m_boxes, QStringList{"--ERREUR--" + EndOfLine() + "Error: nope\n"});
            QVERIFY(d->isVisible());
            QCOMPARE(cancelled.count(), 0);
        } else {
            QVERIFY(m_fake->calls().isEmpty());
            QVERIFY(m_boxes.isEmpty());
            // Escape clicks Annuler once and the dialog closes or is deleted without calling the
            // client.
            QCOMPARE(cancelled.count(), 1);
            QVERIFY(!guard || !guard->isVisible());
        }
    }

    void staysAnsweringWhileEnrolling()
    {
        m_fake->script("up", FakeClient::Printing({}, "Error: nope\n", 1, 800));
        FEN_Configure *d = openDialog();
        d->SAI_Cle()->setText("key");
        QSignalSpy told(d, &FEN_Configure::EnrolmentEnded);
        // The busy state can be checked here because click returns before the outcome.
        d->BTN_Valide()->click(); // back at once: the client runs on its own thread
        QVERIFY(d->IsEnrolling());
        QVERIFY(!d->BTN_Valide()->isEnabled());
        QVERIFY(!d->BTN_Annule()->isEnabled());
        QVERIFY(!d->SAI_Cle()->isEnabled());
        // Controls stay disabled and the wait cursor shown until the outcome comes.
        QCOMPARE(d->cursor().shape(), Qt::WaitCursor);
        QVERIFY(m_boxes.isEmpty());
        // Neither Escape nor a close ends it while the outcome is still to come.
        QTest::keyClick(d, Qt::Key_Escape);
        // close() returns false: the close is refused while enrolling.
        QVERIFY(!d->close());
        QVERIFY(d->isVisible());

        QVERIFY(told.wait(30000));
        QCOMPARE(m_boxes, QStringList{"--ERREUR--" + EndOfLine() + "Error: nope\n"});
        QVERIFY(!d->IsEnrolling());
        // Once told, the controls, the cursor and IsEnrolling are back to idle.
        QVERIFY(d->BTN_Valide()->isEnabled() && d->BTN_Annule()->isEnabled() && d->SAI_Cle()->isEnabled());
        QCOMPARE(d->cursor().shape(), Qt::ArrowCursor);
        QCOMPARE(m_fake->calls(), QList<QStringList>{enrolment("key")});
    }

    void closingTheDialogLeavesTheEnrolmentRunning()
    {
        // A running() below zero means programs cannot be counted on this system.
        if (m_fake->running() < 0)
            QSKIP("counts running programs through /proc");
        m_fake->script("up", FakeClient::Printing("Connected\n", {}, 0, 3000));
        QPointer<FEN_Configure> d = openDialog();
        d->SAI_Cle()->setText("key");
        d->BTN_Valide()->click();
        // Waits until the client program really runs before the dialog goes.
        QTRY_COMPARE_WITH_TIMEOUT(m_fake->running(), 1, 20000);
        delete d.data(); // the program quits meanwhile
        QCOMPARE(m_fake->running(), 1); // neither waited for nor killed: it may be enrolling
        QTRY_COMPARE_WITH_TIMEOUT(m_fake->running(), 0, 20000);
        QVERIFY(m_boxes.isEmpty()); // nobody left to tell
    }

    void reopenedDialogIsEmpty()
    {
        FEN_Configure *first = openDialog();
        QCOMPARE(FEN_Configure::Instance(), first);
        QTest::keyClicks(first->SAI_Cle(), "secret");
        first->BTN_Annule()->click();
        QVERIFY(m_fake->calls().isEmpty());
        QVERIFY(m_boxes.isEmpty());

        // After Annuler, Instance builds a fresh dialog, so a typed key never survives into the
        // next one.
        FEN_Configure *second = openDialog();
        QVERIFY(second != first);
        QVERIFY(second->SAI_Cle()->text().isEmpty());
    }

    void showModalReturnsWhenClosedAndDeletes()
    {
        QWidget owner;
        owner.show();
        QPointer<FEN_Configure> d = FEN_Configure::Instance();
        QWidget *ownerSeen = nullptr;
        bool modal = false;
        // With d as context the call runs inside ShowModal's loop, once the dialog is up, and is
        // dropped if d is already gone.
        QTimer::singleShot(0, d, [&] {
            ownerSeen = d->parentWidget();
            modal = QApplication::activeModalWidget() == d;
            QTest::keyClicks(d->SAI_Cle(), "secret");
            d->BTN_Annule()->click();
        });
        // ShowModal returns only after the dialog has closed.
        d->ShowModal(&owner);
        QCOMPARE(ownerSeen, &owner);
        QVERIFY(modal);
        // A null QPointer shows the dialog deleted itself on closing.
        QVERIFY(d.isNull());
        QVERIFY(m_fake->calls().isEmpty());
        QVERIFY(FEN_Configure::Instance()->SAI_Cle()->text().isEmpty());
        // Instance has built another dialog, recorded for cleanup.
        m_opened << FEN_Configure::Instance();
    }

    void onlyTheLabelFollowsResize_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<int>("labelWidth");
        QTest::newRow("wider and taller") << QSize(600, 200) << 578;
        QTest::newRow("narrower") << QSize(200, 92) << 178;
        // Label width is window width minus 22: 600 gives 578, 64 gives 42, keeping 11 pixels on
        // each side.
        QTest::newRow("minimum") << QSize(64, 64) << 42;
    }

    void onlyTheLabelFollowsResize()
    {
        QFETCH(QSize, size);
        QFETCH(int, labelWidth);
        FEN_Configure *d = openDialog();
        d->resize(size);
        QCOMPARE(d->size(), size);
        QCOMPARE(d->LBL_SAICle()->geometry(), QRect(11, 9, labelWidth, 20));
        QCOMPARE(d->BTN_Valide()->geometry(), QRect(271, 58, 80, 22));
        QCOMPARE(d->BTN_Annule()->geometry(), QRect(179, 58, 80, 22));
        // The buttons and the field keep their place and size at any window size.
        QCOMPARE(d->SAI_Cle()->geometry(), QRect(11, 31, 340, 22));
    }
};

QTEST_MAIN(TestFenConfigure)
#include "test_fen_configure.moc"
