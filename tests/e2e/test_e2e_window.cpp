// The program in a real X window (Xvfb), driven from outside as a user would
// drive it (xdotool), with and without a window manager (openbox): where its
// window is saved and comes back, and quitting while the client runs.
#include "ProgramUnderTest.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <QStandardPaths>
#include <QtTest>

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <chrono>
#include <thread>

namespace {

const QString MainTitle = QStringLiteral("KYPVPN - VPN sans Soucis !");
const QString DialogTitle = QStringLiteral("KYPVPN - Configuration");
const QString BoxTitle = QStringLiteral("KYPVPN"); // message boxes
const QStringList StatusQuery{"status", "--json"};

// An X server of our own, and a window manager on it when asked for.
class XSession {
public:
    ~XSession()
    {
        for (QProcess *p : {&m_windowManager, &m_server}) {
            if (p->state() != QProcess::NotRunning) {
                p->terminate();
                if (!p->waitForFinished(5000))
                    p->kill();
                p->waitForFinished(5000);
            }
        }
    }

    static bool available()
    {
        for (const char *tool : {"Xvfb", "xdotool", "xwininfo", "openbox"})
            if (QStandardPaths::findExecutable(QString::fromLatin1(tool)).isEmpty())
                return false;
        return true;
    }

    bool start(bool withWindowManager)
    {
        for (int n = 100 + int(QCoreApplication::applicationPid() % 400); n < 1000; ++n) {
            if (QFileInfo::exists(QStringLiteral("/tmp/.X%1-lock").arg(n)))
                continue;
            m_display = QStringLiteral(":%1").arg(n);
            m_server.setProcessChannelMode(QProcess::ForwardedErrorChannel);
            m_server.start("Xvfb", {m_display, "-screen", "0", "1280x800x24", "-nolisten", "tcp"});
            if (!m_server.waitForStarted(10000))
                return false;
            // Ready once a client gets an answer from it.
            QElapsedTimer waited;
            waited.start();
            while (m_server.state() == QProcess::Running && waited.elapsed() < 10000
                   && xdotool({"getdisplaygeometry"}, 2000) != "1280 800")
                m_server.waitForFinished(50);
            if (m_server.state() == QProcess::Running)
                break; // else the display was taken: try the next
        }
        if (m_server.state() != QProcess::Running)
            return false;
        if (withWindowManager) {
            QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
            env.insert("DISPLAY", m_display);
            m_windowManager.setProcessEnvironment(env);
            m_windowManager.setStandardErrorFile(QProcess::nullDevice());
            m_windowManager.start("openbox", {});
            if (!m_windowManager.waitForStarted(10000))
                return false;
            // Ready once it has made its own (hidden) window.
            QElapsedTimer waited;
            waited.start();
            while (xdotool({"search", "--classname", "openbox"}, 2000).isEmpty() && waited.elapsed() < 10000)
                QTest::qWait(100);
        }
        return true;
    }

    QString display() const { return m_display; }

    // Runs xdotool on this display; its standard output, trimmed.
    QString xdotool(const QStringList &args, int waitMs = 30000) const { return run("xdotool", args, waitMs); }

    QString run(const QString &tool, const QStringList &args, int waitMs = 30000) const
    {
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("DISPLAY", m_display);
        p.setProcessEnvironment(env);
        p.start(tool, args);
        if (!p.waitForFinished(waitMs)) {
            p.kill();
            p.waitForFinished();
        }
        return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
    }

    // The window of that title, once it shows (waitMs 0: only if it shows now).
    QString windowNamed(const QString &title, int waitMs = 30000) const
    {
        const QString exactly = '^' + QRegularExpression::escape(title) + '$';
        QStringList args{"search", "--onlyvisible", "--name", exactly};
        if (waitMs > 0)
            args.insert(1, "--sync");
        return xdotool(args, qMax(waitMs, 5000)).split('\n').value(0);
    }

    // Where the window's inside is on the screen, and its size (xwininfo:
    // xdotool's own answer is off by the frame under a window manager).
    QRect geometry(const QString &window) const
    {
        QRect r;
        for (const QString &line : run("xwininfo", {"-id", window}).split('\n')) {
            const QString field = line.section(':', 0, 0).trimmed();
            const int v = line.section(':', 1).trimmed().toInt();
            if (field == "Absolute upper-left X") r.moveLeft(v);
            if (field == "Absolute upper-left Y") r.moveTop(v);
            if (field == "Width") r.setWidth(v);
            if (field == "Height") r.setHeight(v);
        }
        return r;
    }

    void press(const QString &window, const QString &keys) const
    {
        xdotool({"windowfocus", "--sync", window});
        xdotool({"key", "--clearmodifiers", keys});
    }

private:
    QString m_display;
    QProcess m_server;
    QProcess m_windowManager;
};

// Watches the display as a person would see it: every place and size the
// inside of the window of that title takes, in root coordinates, from the
// moment it is first viewable and for forMs after (one entry per change; none
// when it never shows within waitMs).
class ViewableWatch {
public:
    explicit ViewableWatch(const QString &display) : m_display(XOpenDisplay(display.toLocal8Bit().constData()))
    {
        // A window that goes between two requests is no failure.
        XSetErrorHandler([](Display *, XErrorEvent *) { return 0; });
    }
    ~ViewableWatch()
    {
        if (m_display)
            XCloseDisplay(m_display);
    }

    QList<QRect> rectangles(const QString &title, int forMs, int waitMs = 30000)
    {
        using Clock = std::chrono::steady_clock;
        QList<QRect> seen;
        if (!m_display)
            return seen;
        const QByteArray name = title.toUtf8();
        const Clock::time_point start = Clock::now();
        std::optional<Clock::time_point> firstViewable;
        Window window = 0;
        while (firstViewable ? Clock::now() - *firstViewable < std::chrono::milliseconds(forMs)
                             : Clock::now() - start < std::chrono::milliseconds(waitMs)) {
            if (!window)
                window = named(DefaultRootWindow(m_display), name);
            XWindowAttributes attributes;
            if (window && XGetWindowAttributes(m_display, window, &attributes)
                && attributes.map_state == IsViewable) {
                int x = 0, y = 0;
                Window child;
                XTranslateCoordinates(m_display, window, DefaultRootWindow(m_display), 0, 0, &x, &y, &child);
                const QRect now(x, y, attributes.width, attributes.height);
                if (seen.isEmpty() || seen.last() != now)
                    seen << now;
                if (!firstViewable)
                    firstViewable = Clock::now();
            }
            std::this_thread::sleep_for(std::chrono::microseconds(500));
        }
        return seen;
    }

private:
    Window named(Window under, const QByteArray &name)
    {
        char *own = nullptr;
        if (XFetchName(m_display, under, &own) && own) {
            const bool found = name == own;
            XFree(own);
            if (found)
                return under;
        }
        Window root = 0, parent = 0, *children = nullptr;
        unsigned count = 0;
        if (!XQueryTree(m_display, under, &root, &parent, &children, &count))
            return 0;
        Window found = 0;
        for (unsigned i = 0; i < count && !found; ++i)
            found = named(children[i], name);
        if (children)
            XFree(children);
        return found;
    }

    Display *m_display;
};

QString describe(const QList<QRect> &rectangles)
{
    QStringList parts;
    for (const QRect &r : rectangles)
        parts << QStringLiteral("%1,%2 %3x%4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
    return parts.join(QStringLiteral("; "));
}

QRect savedBounds(const QJsonObject &prefs)
{
    return QRect(prefs.value("FEN_Principale_POS_Left").toInt(), prefs.value("FEN_Principale_POS_Top").toInt(),
                 prefs.value("FEN_Principale_TAILLE_L").toInt(), prefs.value("FEN_Principale_TAILLE_H").toInt());
}

bool hasBounds(const QJsonObject &prefs)
{
    for (const char *key : {"FEN_Principale_POS_Left", "FEN_Principale_POS_Top", "FEN_Principale_TAILLE_L",
                            "FEN_Principale_TAILLE_H"})
        if (!prefs.value(QLatin1String(key)).isDouble())
            return false;
    return true;
}

} // namespace

class TestEndToEndWindow : public QObject {
    Q_OBJECT

    std::unique_ptr<XSession> m_x;

    bool startX(bool withWindowManager)
    {
        m_x = std::make_unique<XSession>();
        return m_x->start(withWindowManager);
    }

    void onScreen(ProgramUnderTest &program)
    {
        program.setEnvironment("QT_QPA_PLATFORM", "xcb");
        program.setEnvironment("DISPLAY", m_x->display());
    }

    // Starts the program: every place and size its window takes in its first
    // 1.5 s on view.
    QList<QRect> startAndWatch(ProgramUnderTest &program)
    {
        program.start();
        return ViewableWatch(m_x->display()).rectangles(MainTitle, 1500);
    }

    // Asks the program to quit and waits for its end; says how long it took.
    void quit(ProgramUnderTest &program, const QString &how)
    {
        QElapsedTimer took;
        took.start();
        program.signal(SIGTERM);
        QVERIFY(program.endedCleanly());
        qInfo("%s: ended %lld ms after SIGTERM", qPrintable(how), took.elapsed());
    }

private slots:
    void init()
    {
        if (!XSession::available())
            QSKIP("needs Xvfb, xdotool, xwininfo and openbox");
    }

    void cleanup() { m_x.reset(); }

    void boundsAreSavedInEverySession_data();
    void boundsAreSavedInEverySession();
    void savedOffTheScreenOpensOnIt_data();
    void savedOffTheScreenOpensOnIt();
    void hugeSavedSizeStaysWithinTheDesktop_data();
    void hugeSavedSizeStaysWithinTheDesktop();
    void quitNeverWaitsForTheClient_data();
    void quitNeverWaitsForTheClient();
    void quitsWhileAStartUpBoxIsOpen_data();
    void quitsWhileAStartUpBoxIsOpen();
};

void TestEndToEndWindow::boundsAreSavedInEverySession_data()
{
    QTest::addColumn<bool>("withWindowManager");
    QTest::newRow("no window manager") << false;
    QTest::newRow("openbox") << true;
}

void TestEndToEndWindow::boundsAreSavedInEverySession()
{
    QFETCH(bool, withWindowManager);
    QVERIFY(startX(withWindowManager));
    ProgramUnderTest program;
    onScreen(program);

    // First run: the window opens once where the platform places it; the
    // user moves it, then the session ends.
    const QList<QRect> opened = startAndWatch(program);
    QVERIFY2(opened.size() == 1, qPrintable(describe(opened)));
    QString window = m_x->windowNamed(MainTitle);
    QVERIFY(!window.isEmpty());
    m_x->xdotool({"windowmove", window, "300", "200"});
    QTRY_VERIFY_WITH_TIMEOUT(m_x->geometry(window) != opened.first(), 10000);
    QTest::qWait(500); // settled
    const QRect inside = m_x->geometry(window);
    QCOMPARE(inside.size(), QSize(736, 314));
    quit(program, "first run");
    const QJsonObject first = program.readPrefs();
    QVERIFY2(hasBounds(first), QJsonDocument(first).toJson());
    const QRect saved = savedBounds(first);
    if (withWindowManager) {
        // The outer frame: the inside and the frame around it.
        QVERIFY2(saved.contains(inside) && saved != inside && saved.adjusted(-50, -80, 50, 50).contains(inside),
                 qPrintable(describe({saved})));
    } else {
        QCOMPARE(saved, inside);
    }

    // Second run: from its first viewable moment on, the window is where it
    // was left, the same size; and the keys do not drift.
    const QList<QRect> reopened = startAndWatch(program);
    QVERIFY2(reopened == QList<QRect>{inside}, qPrintable(describe(reopened) + " instead of " + describe({inside})));
    quit(program, "second run");
    QCOMPARE(savedBounds(program.readPrefs()), saved);
}

// A window last on a second monitor, since unplugged: it opens wholly on the
// one screen left, at once, and that place is saved. One partly on the screen
// opens where it was saved.
void TestEndToEndWindow::savedOffTheScreenOpensOnIt_data()
{
    QTest::addColumn<bool>("withWindowManager");
    QTest::addColumn<QPoint>("savedPlace"); // of the outer frame
    QTest::addColumn<QPoint>("expectedPlace"); // x < 0: against the right edge
    for (const bool withWindowManager : {false, true}) {
        const char *wm = withWindowManager ? "openbox" : "no window manager";
        QTest::addRow("%s, beyond the right edge", wm) << withWindowManager << QPoint(1500, 100) << QPoint(-1, 100);
        QTest::addRow("%s, far off, up and right", wm) << withWindowManager << QPoint(3000, -2000) << QPoint(-1, 0);
        QTest::addRow("%s, partly on the screen", wm) << withWindowManager << QPoint(1000, 100) << QPoint(1000, 100);
    }
}

void TestEndToEndWindow::savedOffTheScreenOpensOnIt()
{
    QFETCH(bool, withWindowManager);
    QFETCH(QPoint, savedPlace);
    QFETCH(QPoint, expectedPlace);
    QVERIFY(startX(withWindowManager));
    ProgramUnderTest program;
    onScreen(program);

    // A first run tells the frame around the inside.
    const QList<QRect> opened = startAndWatch(program);
    QVERIFY2(opened.size() == 1, qPrintable(describe(opened)));
    quit(program, "first run");
    QJsonObject prefs = program.readPrefs();
    QVERIFY2(hasBounds(prefs), QJsonDocument(prefs).toJson());
    const QRect firstFrame = savedBounds(prefs);
    QCOMPARE(firstFrame != opened.first(), withWindowManager); // framed by the window manager
    const QPoint insideOffset = opened.first().topLeft() - firstFrame.topLeft();

    prefs["FEN_Principale_POS_Left"] = savedPlace.x();
    prefs["FEN_Principale_POS_Top"] = savedPlace.y();
    program.writePrefs(prefs);
    const QPoint place(expectedPlace.x() < 0 ? 1280 - firstFrame.width() : expectedPlace.x(), expectedPlace.y());
    const QRect expectedInside(place + insideOffset, opened.first().size());

    const QList<QRect> reopened = startAndWatch(program);
    qInfo("saved at %d,%d: first shows at %s", savedPlace.x(), savedPlace.y(), qPrintable(describe(reopened)));
    QVERIFY2(reopened == QList<QRect>{expectedInside},
             qPrintable(describe(reopened) + " instead of " + describe({expectedInside})));
    quit(program, "second run");
    const QRect savedBack = savedBounds(program.readPrefs());
    qInfo("saved back: %s", qPrintable(describe({savedBack})));
    QCOMPARE(savedBack, QRect(place, firstFrame.size()));
}

// A hand-edited or corrupt file asks for a window far larger than the screen:
// it gets no larger than the desktop, stays light and quits at once.
void TestEndToEndWindow::hugeSavedSizeStaysWithinTheDesktop_data()
{
    boundsAreSavedInEverySession_data(); // without and with a window manager
}

void TestEndToEndWindow::hugeSavedSizeStaysWithinTheDesktop()
{
    QFETCH(bool, withWindowManager);
    QVERIFY(startX(withWindowManager));
    ProgramUnderTest program;
    onScreen(program);
    program.writePrefs({{"FEN_Principale_POS_Left", 100}, {"FEN_Principale_POS_Top", 50},
                        {"FEN_Principale_TAILLE_L", 40000}, {"FEN_Principale_TAILLE_H", 40000}});
    program.start();
    const QString window = m_x->windowNamed(MainTitle);
    QVERIFY(!window.isEmpty());
    QTest::qWait(1000);
    const QSize desktop(1280, 800);
    QVERIFY2(desktop.expandedTo(m_x->geometry(window).size()) == desktop, qPrintable(describe({m_x->geometry(window)})));
    const qint64 residentKiB = program.residentKiB();
    QVERIFY2(residentKiB > 0 && residentKiB < 300 * 1024, qPrintable(QString::number(residentKiB)));
    qInfo("resident memory: %lld KiB", residentKiB);
    quit(program, "huge saved size");
    const QRect saved = savedBounds(program.readPrefs());
    QVERIFY2(desktop.expandedTo(saved.size()) == desktop, qPrintable(describe({saved})));
    QCOMPARE(saved.topLeft(), QPoint(100, 50)); // the place stays as saved
}

void TestEndToEndWindow::quitNeverWaitsForTheClient_data()
{
    QTest::addColumn<QString>("during");
    QTest::addColumn<bool>("clientLeftRunning"); // else killed: it only reads
    QTest::newRow("status query, SIGTERM") << "status" << false;
    QTest::newRow("status query, Escape") << "escape" << false;
    QTest::newRow("status query, window closed (openbox, Alt+F4)") << "close" << false;
    QTest::newRow("disconnect (Ctrl+D), SIGTERM") << "down" << true;
    QTest::newRow("enrolment, SIGTERM") << "up" << true;
}

void TestEndToEndWindow::quitNeverWaitsForTheClient()
{
    QFETCH(QString, during);
    QFETCH(bool, clientLeftRunning);
    QVERIFY(startX(during == "close"));
    ProgramUnderTest program;
    onScreen(program);
    FakeClient &client = *program.client;
    if (client.running() < 0)
        QSKIP("counts running programs through /proc");
    const bool slowStatus = during == "status" || during == "escape" || during == "close";
    const QByteArray connected = FakeClient::readFixture("status_v0.15_first_json_shape_utc_direct_field.json");
    client.script("status", FakeClient::Printing(connected, {}, 0, slowStatus ? 600000 : 0));
    client.script("down", FakeClient::Printing("Disconnected\n", {}, 0, 5000));
    client.script("up", FakeClient::Printing("Connected\n", {}, 0, 5000));

    program.start();
    const QString window = m_x->windowNamed(MainTitle);
    QVERIFY(!window.isEmpty());
    QTRY_VERIFY_WITH_TIMEOUT(client.calls().contains(StatusQuery), 30000);
    if (!slowStatus) {
        QTRY_COMPARE_WITH_TIMEOUT(client.running(), 0, 30000); // the first refresh is over
        if (during == "down") {
            m_x->press(window, "ctrl+d");
        } else {
            // "Saisir une clé de configuration ...", then a key and Return.
            m_x->xdotool({"mousemove", "--window", window, "399", "292", "click", "1"});
            const QString dialog = m_x->windowNamed(DialogTitle);
            QVERIFY(!dialog.isEmpty());
            m_x->xdotool({"windowfocus", "--sync", dialog});
            m_x->xdotool({"type", "setup-key"});
            m_x->xdotool({"key", "Return"});
        }
        QTRY_VERIFY_WITH_TIMEOUT(client.calls().last().value(0) == during, 30000);
    }
    QTRY_COMPARE_WITH_TIMEOUT(client.running(), 1, 30000);

    if (during == "escape" || during == "close") {
        QElapsedTimer took;
        took.start();
        if (during == "close")
            m_x->xdotool({"windowactivate", "--sync", window});
        m_x->press(window, during == "close" ? "alt+F4" : "Escape"); // Escape presses "Quitter"
        QVERIFY(program.endedCleanly());
        qInfo("%s: ended %lld ms after the key", qPrintable(during), took.elapsed());
    } else {
        quit(program, qPrintable(during));
    }
    QCOMPARE(client.running(), clientLeftRunning ? 1 : 0);
    QVERIFY(program.readPrefs().value("KYPVPN_FirstRUN").isString());
    if (clientLeftRunning)
        QTRY_COMPARE_WITH_TIMEOUT(client.running(), 0, 30000); // it ends by itself
}

void TestEndToEndWindow::quitsWhileAStartUpBoxIsOpen_data()
{
    QTest::addColumn<bool>("withClient");
    QTest::addColumn<bool>("storeUsable");
    QTest::newRow("client missing") << false << true;
    QTest::newRow("preferences folder unusable") << true << false;
}

void TestEndToEndWindow::quitsWhileAStartUpBoxIsOpen()
{
    QFETCH(bool, withClient);
    QFETCH(bool, storeUsable);
    QVERIFY(startX(false));
    ProgramUnderTest program(withClient);
    onScreen(program);
    QTemporaryDir spare;
    if (!storeUsable) {
        // Neither the configuration folder nor home can hold the store's folder.
        QFile blocker(spare.filePath("not-a-folder"));
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        program.setEnvironment("XDG_CONFIG_HOME", blocker.fileName());
        program.setEnvironment("HOME", blocker.fileName());
    }
    program.start();
    QVERIFY(!m_x->windowNamed(BoxTitle).isEmpty()); // the start-up waits on it
    QVERIFY(m_x->windowNamed(MainTitle, 0).isEmpty());
    quit(program, "start-up box");
    // The opening went on to its end: the first run is recorded and written.
    if (storeUsable)
        QVERIFY(program.readPrefs().value("KYPVPN_FirstRUN").isString());
}

QTEST_GUILESS_MAIN(TestEndToEndWindow)
#include "test_e2e_window.moc"
