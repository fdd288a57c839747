// Start-up and shut-down with the real application object: the opening steps
// in order, failures that do not stop the main window, preferences written at
// deactivation, and the main window reopening where it was left.
#include "App.h"
#include "EndOfLine.h"
#include "FEN_Principale.h"
#include "FakeClient.h"
#include "Mnemosyne.h"
#include "main_window_support.h"

#include <QPushButton>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <QtTest>
#include <memory>

// Each test runs in a fresh temporary home whose "config" folder is given as the user base folder.
// Boxes, quits and addresses are captured, and both modules are reset.
class TestAppStartup : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> m_home;
    std::unique_ptr<DesktopCapture> m_capture;

    // The store's layout under that base folder is root ".KYPVPN" and file "KYPVPN.prefs". Tests
    // write this file by hand or check whether a save produced it.
    QString prefsFile() const { return m_home->filePath("config/.KYPVPN/KYPVPN.prefs"); }

    // The shared folder is always empty, so "config" is the first available folder. With available
    // false all three folders are empty, and InitModule raises IOException for want of a base
    // folder.
    void useFolders(bool available)
    {
        const QString config = available ? m_home->filePath("config") : QString();
        const QString home = available ? m_home->path() : QString();
        // The folders are captured by copy because the lookup runs later, at InitModule, after
        // these locals are gone.
        Mnemosyne::SetBaseFolderLookup([=] { return Mnemosyne::BaseFolders{QString(), config, home}; });
    }

    // What the program does between two runs.
    static void endRun()
    {
        // Deleting the window makes the next Instance() build a new one, as a new process would.
        delete FEN_Principale::Instance();
        NetBirdModule::ResetModuleState();
        Mnemosyne::ResetModuleState();
    }

private slots:
    void init()
    {
        m_home = std::make_unique<QTemporaryDir>();
        QVERIFY(m_home->isValid());
        QDir().mkpath(m_home->filePath("config"));
        m_capture = std::make_unique<DesktopCapture>();
        NetBirdModule::ResetModuleState();
        // This reset comes before the lookup is set. ResetModuleState keeps the lookup but drops
        // the root and the preferences left by the previous test.
        Mnemosyne::ResetModuleState();
        useFolders(true);
    }

    void cleanup()
    {
        // Instance() would make a window: delete only the one that exists.
        for (QWidget *w : QApplication::topLevelWidgets())
            if (qobject_cast<FEN_Principale *>(w))
                delete w;
        m_capture.reset();
        NetBirdModule::ResetModuleState();
        Mnemosyne::ResetModuleState();
        // An empty function brings back the platform lookup for whatever runs after the tests.
        Mnemosyne::SetBaseFolderLookup({});
    }

    void runsAsTheApplicationObject()
    {
        QVERIFY(App::Instance());
        QCOMPARE(QCoreApplication::applicationVersion(), QString("1.67.4"));
        QCOMPARE(App::MajorVersion(), 1);
        QCOMPARE(App::MinorVersion(), 67);
        QCOMPARE(App::BugVersion(), 4);
        QCOMPARE(App::ExecutableFile(), QCoreApplication::applicationFilePath());
    }

    void missingClientThenStoreThenFirstRunThenWindow()
    {
        // With no client at its expected path, locating it fails and raises the single error box
        // whose lines are checked below.
        QFile::remove(FakeClient::programPath("netbird"));
        bool storeReadyAtTheBox = true;
        SetMessageBoxHandler([&](const QString &text) {
            m_capture->messages << text;
            storeReadyAtTheBox = Mnemosyne::IsInitialized();
        });
        // A second of slack on each side brackets the first-run date that the store records during
        // the opening.
        const QDateTime before = QDateTime::currentDateTime().addSecs(-1);
        App::Instance()->Event_Opening();
        const QDateTime after = QDateTime::currentDateTime().addSecs(1);

        QCOMPARE(m_capture->messages.size(), 1);
        // The box has three lines: the title, the message, and the missing client's path with
        // native separators.
        const QStringList lines = m_capture->messages[0].split(EndOfLine());
        QCOMPARE(lines.size(), 3);
        QCOMPARE(lines[0], QString("ERREUR"));
        QCOMPARE(lines[1], QString("Application Netbird Introuvable"));
        QCOMPARE(lines[2], QDir::toNativeSeparators(FakeClient::programPath("netbird")));
        QVERIFY(!storeReadyAtTheBox); // the box came first
        QVERIFY(Mnemosyne::IsInitialized());
        const QDateTime firstRun = Mnemosyne::PrefsGet("KYPVPN_FirstRUN", {}).toDateTime();
        QVERIFY2(firstRun >= before && firstRun <= after, qPrintable(firstRun.toString(Qt::ISODate)));

        FEN_Principale *window = FEN_Principale::Instance();
        QVERIFY(window->isVisible());
        QVERIFY(waitForStatusShown(*window));
        QCOMPARE(window->BTN_InfoConnect()->text(), QString("-- INCONNU --"));
        QCOMPARE(m_capture->messages.size(), 1); // no further box
        // A first run remembers the bounds the window opened with.
        QTRY_VERIFY(Mnemosyne::PrefsExist("FEN_Principale_TAILLE_H"));
        const QRect frame = window->frameGeometry();
        QCOMPARE(Mnemosyne::PrefsGet("FEN_Principale_POS_Left", {}).toInt(), frame.x());
        QCOMPARE(Mnemosyne::PrefsGet("FEN_Principale_POS_Top", {}).toInt(), frame.y());
        QCOMPARE(Mnemosyne::PrefsGet("FEN_Principale_TAILLE_L", {}).toInt(), frame.width());
        QCOMPARE(Mnemosyne::PrefsGet("FEN_Principale_TAILLE_H", {}).toInt(), frame.height());
    }

    void laterRunKeepsTheFirstRunDate()
    {
        FakeClient client;
        QDir().mkpath(QFileInfo(prefsFile()).path());
        QFile file(prefsFile());
        QVERIFY(file.open(QIODevice::WriteOnly));
        // A date without an offset stays JSON text. Reading back that same string shows that
        // Event_Opening left an existing first-run key alone.
        file.write("\xEF\xBB\xBF{\"KYPVPN_FirstRUN\":\"2020-02-03T04:05:06\"}");
        file.close();

        App::Instance()->Event_Opening();
        QCOMPARE(Mnemosyne::PrefsGet("KYPVPN_FirstRUN", {}).toString(), QString("2020-02-03T04:05:06"));
        QVERIFY(m_capture->messages.isEmpty());
    }

    void storeFailureSkipsFirstRunButWindowOpens()
    {
        FakeClient client;
        client.script("status", FakeClient::Printing(StatusJson("me", "100.92.1.1/16", {{"a", "Connected", "P2P"}})));
        // This is switched after FakeClient is set up, so only the store lacks folders and the
        // client is still located.
        useFolders(false); // no base folder at all
        App::Instance()->Event_Opening();

        QCOMPARE(m_capture->messages.size(), 1);
        // The box names the exception type, since the IOException raised for a missing base folder
        // carries no message.
        QVERIFY2(m_capture->messages[0].startsWith("Erreur inattendue : ")
                     && m_capture->messages[0].contains("IOException"),
                 qPrintable(m_capture->messages[0]));
        QVERIFY(!Mnemosyne::PrefsExist("KYPVPN_FirstRUN"));

        // The client was located before the failure: the window shows its state.
        FEN_Principale *window = FEN_Principale::Instance();
        QVERIFY(window->isVisible());
        QVERIFY(waitForStatusShown(*window));
        QCOMPARE(window->BTN_InfoConnect()->text(), QString("-- me --"));
        QCOMPARE(window->TREE_Peers()->topLevelItemCount(), 1);

        // Deactivation then writes nothing.
        emit App::Instance()->applicationStateChanged(Qt::ApplicationInactive);
        // The store was never initialised, and PREFS_Save does nothing before InitModule has made
        // the root, so no file appears.
        QVERIFY(!QFile::exists(prefsFile()));
    }

    void deactivationWritesThePreferences()
    {
        FakeClient client;
        App::Instance()->Event_Opening();
        // Opening records the first-run date in memory only. The file appears at the first
        // deactivation, not at activation.
        QVERIFY(!QFile::exists(prefsFile())); // first run: nothing written yet
        emit App::Instance()->applicationStateChanged(Qt::ApplicationActive);
        QVERIFY(!QFile::exists(prefsFile()));
        emit App::Instance()->applicationStateChanged(Qt::ApplicationInactive);
        QVERIFY(QFile::exists(prefsFile()));
        QFile file(prefsFile());
        QVERIFY(file.open(QIODevice::ReadOnly));
        QVERIFY(file.readAll().contains("KYPVPN_FirstRUN"));
    }

    void secondStartReopensWhereTheWindowWasLeft()
    {
        FakeClient client;
        App::Instance()->Event_Opening();
        FEN_Principale *first = FEN_Principale::Instance();
        // QTRY_VERIFY runs the event loop until the opened window has stored its bounds once.
        QTRY_VERIFY(Mnemosyne::PrefsExist("FEN_Principale_POS_Left")); // saving from now on
        first->move(140, 120);
        // setFixedSize makes minimumSize equal maximumSize, which is the case WINPOS_ApplySize
        // restores through setFixedSize.
        first->setFixedSize(776, 344);
        QCoreApplication::processEvents();
        // The keys hold the outer frame.
        const QRect frame = first->frameGeometry();
        QCOMPARE(first->size(), QSize(776, 344));
        QCOMPARE(Mnemosyne::PrefsGet("FEN_Principale_POS_Left", {}).toInt(), frame.x());
        QCOMPARE(Mnemosyne::PrefsGet("FEN_Principale_POS_Top", {}).toInt(), frame.y());
        QCOMPARE(Mnemosyne::PrefsGet("FEN_Principale_TAILLE_L", {}).toInt(), frame.width());
        QCOMPARE(Mnemosyne::PrefsGet("FEN_Principale_TAILLE_H", {}).toInt(), frame.height());
        QVERIFY(!QFile::exists(prefsFile())); // moving writes no file
        // Closing writes the file. endRun then drops the window and both modules, as happens
        // between two processes.
        App::Instance()->Event_Closing();
        QVERIFY(QFile::exists(prefsFile()));
        endRun();

        App::Instance()->Event_Opening();
        FEN_Principale *second = FEN_Principale::Instance();
        QCoreApplication::processEvents();
        // The outer frame matches although the store was reset, so the four keys came back through
        // the file.
        QCOMPARE(second->frameGeometry(), frame);
        QCOMPARE(second->size(), QSize(776, 344));
        QCOMPARE(second->minimumSize(), second->maximumSize()); // still not resizeable by the user
        // Laid out for 776 x 344, the Quit button's bottom-right is (687 + 80 - 1, 310 + 24 - 1) =
        // (766, 333). That is 10 and 11 pixels in from the inside's right and bottom edges.
        QCOMPARE(second->TREE_Peers()->geometry(), QRect(302, 31, 465, 274));
        QCOMPARE(second->BTN_Quitter()->geometry(), QRect(687, 310, 80, 24));
        QVERIFY(m_capture->messages.isEmpty());
    }

    void savedSizeIsKeptWithinLayoutAndDesktop_data()
    {
        QTest::addColumn<QSize>("saved");
        QTest::addColumn<QSize>("expectedFrame");
        // 200 x 100 is raised to the layout's minimum, an inside of 736 x 314, which gives a frame
        // of 740 x 318 with 2 pixels on each side.
        const QSize desktop = QGuiApplication::primaryScreen()->availableVirtualSize();
        // The offscreen frame adds 2 pixels on each side.
        QTest::newRow("below the layout size") << QSize(200, 100) << QSize(740, 318);
        // 40000 x 40000 is capped to the available virtual desktop. The cap applies to the outer
        // frame, so the frame ends up exactly the desktop's size.
        QTest::newRow("beyond the desktop (hand-edited)") << QSize(40000, 40000) << desktop;
    }

    void savedSizeIsKeptWithinLayoutAndDesktop()
    {
        QFETCH(QSize, saved);
        QFETCH(QSize, expectedFrame);
        FakeClient client;
        QDir().mkpath(QFileInfo(prefsFile()).path());
        QFile file(prefsFile());
        QVERIFY(file.open(QIODevice::WriteOnly));
        // Bounds are written as bare JSON numbers; %1 takes the height and %2 the width.
        file.write("\xEF\xBB\xBF"
                   + QStringLiteral("{\"FEN_Principale_POS_Top\":30,\"FEN_Principale_POS_Left\":40,"
                                    "\"FEN_Principale_TAILLE_H\":%1,\"FEN_Principale_TAILLE_L\":%2}")
                         .arg(saved.height())
                         .arg(saved.width())
                         .toUtf8());
        file.close();
        App::Instance()->Event_Opening();
        FEN_Principale *window = FEN_Principale::Instance();
        // The window is shown, so it has been framed and its outer frame is known.
        QVERIFY(QTest::qWaitForWindowExposed(window));
        // The position 40, 30 lies on a screen, so OntoAScreen leaves it; only the size is
        // bounded.
        QCOMPARE(window->frameGeometry(), QRect(QPoint(40, 30), expectedFrame));
        QCOMPARE(window->minimumSize(), window->maximumSize()); // still not resizeable by the user
        // The controls follow the window's edges.
        QCOMPARE(window->BTN_Quitter()->geometry().bottomRight(), QPoint(window->width() - 10, window->height() - 11));
        // What is saved back is what the window has.
        App::Instance()->Event_Closing();
        QCOMPARE(Mnemosyne::PrefsGet("FEN_Principale_TAILLE_L", {}).toInt(), expectedFrame.width());
        QCOMPARE(Mnemosyne::PrefsGet("FEN_Principale_TAILLE_H", {}).toInt(), expectedFrame.height());
    }
};

// The App object exists before the tests run because each test calls App::Instance(). QTest runs
// init and cleanup around every private slot.
int main(int argc, char **argv)
{
    App app(argc, argv);
    TestAppStartup test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "test_app_startup.moc"
