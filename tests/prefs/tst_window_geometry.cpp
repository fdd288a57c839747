// Saving and restoring a real (offscreen) window's outer frame, on a desktop of
// two screens: a laptop's and a larger monitor to its right.
#include "Mnemosyne.h"
#include "StoreSandbox.h"
#include "WindowGeometry.h"

#include <QApplication>
#include <QDialog>
#include <QScreen>
#include <QWidget>
#include <QtTest>
#include <cmath>
#include <limits>

using namespace Mnemosyne;

namespace kyp_test {
// Kept in a namespace so the name tests can check that the key prefix drops "kyp_test::"; the
// minimumSizeHint override lets the fixed-size rows give the window a layout size.
class ProbeWindow : public QWidget {
    Q_OBJECT
public:
    QSize layoutSize; // answered as minimumSizeHint(); invalid: none
    QSize minimumSizeHint() const override { return layoutSize; }
};
} // namespace kyp_test

class UnnamedDialog : public QDialog {}; // no Q_OBJECT: the keys take QDialog's name

namespace {

// Each key is the window's class name plus a suffix, so the tests can write and read what
// WINPOS_Save and WINPOS_Restore use without going through them.
const QString kApp = QStringLiteral("KYPVPN");
const QString kTop = QStringLiteral("ProbeWindow_POS_Top");
const QString kLeft = QStringLiteral("ProbeWindow_POS_Left");
const QString kHeight = QStringLiteral("ProbeWindow_TAILLE_H");
const QString kWidth = QStringLiteral("ProbeWindow_TAILLE_L");

// A shown window with a known frame, at a known place.
bool ShowAt(QWidget &window, const QRect &client)
{
    // Size and place set the inside (client area); the offscreen platform then adds its frame
    // around it. A false result means the window never became exposed, so callers wrap this in
    // QVERIFY.
    window.resize(client.size());
    window.move(client.topLeft());
    window.show();
    return QTest::qWaitForWindowExposed(&window);
}

QSize Desktop()
{
    // The whole desktop the screens make up; with the two test screens side by side it is 3200 x
    // 1080, the size an oversized stored frame is brought down to.
    return QGuiApplication::primaryScreen()->availableVirtualSize();
}

void StoreFrame(const QRect &frame)
{
    // Stored as doubles, the same type saveStoresTheOuterFrame expects WINPOS_Save to write.
    PrefsSet(kTop, double(frame.y()));
    PrefsSet(kLeft, double(frame.x()));
    PrefsSet(kHeight, double(frame.height()));
    PrefsSet(kWidth, double(frame.width()));
}

} // namespace

class WindowGeometryTest : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void nameIsTheClassWithoutNamespace();
    void saveStoresTheOuterFrame();
    void outerFrameEnclosesTheInside_data();
    void outerFrameEnclosesTheInside();
    void saveThenRestoreThroughTheFile();
    void restorePartialKeys_data();
    void restorePartialKeys();
    void restoreOffEveryScreen_data();
    void restoreOffEveryScreen();
    void restoreBeforeTheWindowIsShown_data();
    void restoreBeforeTheWindowIsShown();
    void nothingStoredLeavesThePlacementToThePlatform_data();
    void nothingStoredLeavesThePlacementToThePlatform();
    void unusableStoredValues_data();
    void unusableStoredValues();
    void minimumSizeRaisesTheSize();
    void fixedSizeWindowTakesTheRestoredSize_data();
    void fixedSizeWindowTakesTheRestoredSize();
    void beforeInitNothingIsSavedOrRestored();

private:
    std::unique_ptr<StoreSandbox> box_;
};

void WindowGeometryTest::init()
{
    // Each test starts on a fresh sandboxed store with the module initialised; cleanup drops the
    // sandbox so no key leaks into the next test.
    box_ = std::make_unique<StoreSandbox>();
    InitModule(kApp, false);
}

void WindowGeometryTest::cleanup()
{
    box_.reset();
}

void WindowGeometryTest::nameIsTheClassWithoutNamespace()
{
    kyp_test::ProbeWindow probe;
    QWidget plain;
    UnnamedDialog dialog;
    QCOMPARE(WINPOS_GetName(&probe), QString("ProbeWindow"));
    QCOMPARE(WINPOS_GetName(&plain), QString("QWidget"));
    QCOMPARE(WINPOS_GetName(&dialog), QString("QDialog"));
}

void WindowGeometryTest::saveStoresTheOuterFrame()
{
    kyp_test::ProbeWindow window;
    QVERIFY(ShowAt(window, QRect(100, 80, 400, 300)));
    const QRect frame = window.frameGeometry();
    QVERIFY(frame != window.geometry()); // the offscreen windows have a frame

    WINPOS_Save(&window);
    QCOMPARE(PrefsGet(kTop, QVariant()), QVariant(double(frame.y())));
    QCOMPARE(PrefsGet(kLeft, QVariant()), QVariant(double(frame.x())));
    QCOMPARE(PrefsGet(kHeight, QVariant()), QVariant(double(frame.height())));
    QCOMPARE(PrefsGet(kWidth, QVariant()), QVariant(double(frame.width())));
}

// What Qt reports as the frame counts only when it encloses the inside.
void WindowGeometryTest::outerFrameEnclosesTheInside_data()
{
    QTest::addColumn<QRect>("frame");
    QTest::addColumn<QRect>("inside");
    QTest::addColumn<QRect>("outer");
    const QRect inside(300, 200, 736, 314);
    // Only a frame that contains the inside is taken: a 1 x 1 frame, or one whose left edge 310
    // lies right of the inside's 300, falls back to the inside itself.
    QTest::newRow("framed") << QRect(299, 180, 738, 335) << inside << QRect(299, 180, 738, 335);
    QTest::newRow("no frame") << inside << inside << inside;
    QTest::newRow("frame still being made (1 x 1)") << QRect(300, 200, 1, 1) << inside << inside;
    QTest::newRow("frame beside the inside") << QRect(310, 180, 738, 335) << inside << inside;
}

void WindowGeometryTest::outerFrameEnclosesTheInside()
{
    QFETCH(QRect, frame);
    QFETCH(QRect, inside);
    QTEST(OuterFrame(frame, inside), "outer");
}

void WindowGeometryTest::saveThenRestoreThroughTheFile()
{
    QRect saved;
    {
        kyp_test::ProbeWindow window;
        QVERIFY(ShowAt(window, QRect(150, 120, 500, 320)));
        saved = window.frameGeometry();
        WINPOS_Save(&window);
        // The window is destroyed and the module closed before StoreSandbox::Restart, so the
        // restore below can only get the frame back from what reached the file, not from memory.
        CloseModule();
    }
    StoreSandbox::Restart(); // numbers come back from the file as whole numbers

    kyp_test::ProbeWindow window;
    QVERIFY(ShowAt(window, QRect(10, 10, 200, 100)));
    WINPOS_Restore(&window);
    QCOMPARE(window.frameGeometry(), saved);
}

void WindowGeometryTest::restorePartialKeys_data()
{
    QTest::addColumn<QVariantMap>("stored");
    QTest::addColumn<QRect>("expectedFrame"); // from a frame at 100,80 404x304

    // Every row starts from a 400 x 300 inside at 102,84, a frame at 100,80 of 404 x 304; a key
    // not stored leaves that part of the frame as it is. Fractions round to the nearest: 10.6
    // gives 11 and -3.4 gives -3.
    QTest::newRow("none") << QVariantMap{} << QRect(100, 80, 404, 304);
    QTest::newRow("top only") << QVariantMap{{kTop, 7.0}} << QRect(100, 7, 404, 304);
    QTest::newRow("left and width")
        << QVariantMap{{kLeft, 33.0}, {kWidth, 600.0}} << QRect(33, 80, 600, 304);
    QTest::newRow("height only") << QVariantMap{{kHeight, 250.0}} << QRect(100, 80, 404, 250);
    QTest::newRow("all, as whole numbers from the file")
        << QVariantMap{{kTop, qint64(1)}, {kLeft, qint64(2)}, {kHeight, qint64(300)}, {kWidth, qint64(500)}}
        << QRect(2, 1, 500, 300);
    QTest::newRow("fractions rounded") << QVariantMap{{kTop, 10.6}, {kLeft, -3.4}}
                                       << QRect(-3, 11, 404, 304);
    QTest::newRow("size beyond the desktop (hand-edited)")
        << QVariantMap{{kHeight, 40000.0}, {kWidth, 40000.0}} << QRect(QPoint(100, 80), Desktop());
}

void WindowGeometryTest::restorePartialKeys()
{
    QFETCH(QVariantMap, stored);
    QFETCH(QRect, expectedFrame);
    kyp_test::ProbeWindow window;
    QVERIFY(ShowAt(window, QRect(100, 80, 400, 300)));
    // Checks the 2-pixel offscreen frame the expected rows depend on.
    QCOMPARE(window.frameGeometry(), QRect(100, 80, 404, 304));
    for (auto it = stored.cbegin(); it != stored.cend(); ++it)
        PrefsSet(it.key(), it.value());

    WINPOS_Restore(&window);
    QCOMPARE(window.frameGeometry(), expectedFrame);
}

// A frame no screen shows (its screen was unplugged, or a hand-edited file)
// comes back onto the nearest screen, whole where it fits; one that a screen
// shows even in part stays where it was saved.
void WindowGeometryTest::restoreOffEveryScreen_data()
{
    QTest::addColumn<QRect>("stored");
    QTest::addColumn<QRect>("expectedFrame");
    const QSize size(404, 304);
    const auto at = [&](int x, int y) { return QRect(QPoint(x, y), size); };
    // The laptop is 0,0 1280x800; the monitor 1280,0 1920x1080.
    QTest::newRow("beyond the right edge") << at(3500, 100) << at(3200 - 404, 100);
    QTest::newRow("beyond the bottom edge") << at(100, 1200) << at(100, 800 - 304);
    QTest::newRow("beyond the left edge") << at(-900, 100) << at(0, 100);
    QTest::newRow("beyond the top edge") << at(2000, -500) << at(2000, 0);
    QTest::newRow("far off, up and right") << at(30000, -45000) << at(3200 - 404, 0);
    QTest::newRow("far off, down and left") << at(-30000, 45000) << at(0, 800 - 304);
    // The frame spans x 1000..1199 and y 850..949: it is 50 below the laptop but 81 left of the
    // monitor, so it goes onto the laptop with its bottom at 800, y = 700.
    QTest::newRow("below the laptop, beside the monitor: the nearer")
        << QRect(1000, 850, 200, 100) << QRect(1000, 700, 200, 100);
    // At -404 the frame covers x -404..-1 and shares no pixel with the laptop, so it moves; at
    // -403,-303 in the row below it shares pixel 0,0 and stays.
    QTest::newRow("beside the left edge, no pixel shared") << at(-404, 100) << at(0, 100);
    QTest::newRow("partly on the laptop") << at(1000, 100) << at(1000, 100);
    QTest::newRow("partly on, one corner pixel") << at(-403, -303) << at(-403, -303);
    QTest::newRow("partly on the monitor, below the laptop") << at(1000, 900) << at(1000, 900);
    // 2000 wide is more than the monitor's 1920, so the frame goes to that screen's top-left and
    // keeps its size; only a size beyond the whole desktop is cut, as the next row shows with 3200
    // x 1080.
    QTest::newRow("larger than the nearest screen: at its top-left")
        << QRect(2000, -2000, 2000, 900) << QRect(1280, 0, 2000, 900);
    QTest::newRow("beyond the desktop in size and place")
        << QRect(50000, 50000, 40000, 40000) << QRect(1280, 0, 3200, 1080);
}

void WindowGeometryTest::restoreOffEveryScreen()
{
    QFETCH(QRect, stored);
    QFETCH(QRect, expectedFrame);
    const QList<QScreen *> screens = QGuiApplication::screens();
    // The expected rows need exactly the laptop and monitor layout that main() gives the offscreen
    // platform.
    if (screens.size() != 2 || screens[1]->availableGeometry() != QRect(1280, 0, 1920, 1080))
        QSKIP("needs the two offscreen screens this test gives itself");
    StoreFrame(stored);

    // At the opening: placed before the show, sized once the frame is known.
    kyp_test::ProbeWindow opening;
    // Restored before show, only the place is applied; WINPOS_ApplySize with the stored rect sets
    // the size once the frame is known, so the place is checked first.
    opening.resize(400, 300);
    WINPOS_Restore(&opening);
    opening.show();
    QVERIFY(QTest::qWaitForWindowExposed(&opening));
    QCOMPARE(opening.frameGeometry().topLeft(), expectedFrame.topLeft());
    WINPOS_ApplySize(&opening, *WINPOS_Stored(&opening));
    QCOMPARE(opening.frameGeometry(), expectedFrame);

    // On a window already shown.
    kyp_test::ProbeWindow shown;
    // On a shown window a single WINPOS_Restore applies both place and size.
    QVERIFY(ShowAt(shown, QRect(100, 80, 400, 300)));
    WINPOS_Restore(&shown);
    QCOMPARE(shown.frameGeometry(), expectedFrame);
}

// Before the window is shown its frame is not known: the stored place is the
// frame's, and the size waits until the frame is there.
void WindowGeometryTest::restoreBeforeTheWindowIsShown_data()
{
    QTest::addColumn<QRect>("stored");
    QTest::addColumn<QRect>("expectedFrame"); // once shown and applied again
    // The offscreen frame adds 2 pixels on each side of a 400 x 300 inside.
    QTest::newRow("the size the window has anyway") << QRect(50, 60, 404, 304) << QRect(50, 60, 404, 304);
    QTest::newRow("larger") << QRect(50, 60, 504, 354) << QRect(50, 60, 504, 354);
    QTest::newRow("beyond the desktop") << QRect(50, 60, 40000, 40000) << QRect(QPoint(50, 60), Desktop());
}

void WindowGeometryTest::restoreBeforeTheWindowIsShown()
{
    QFETCH(QRect, stored);
    QFETCH(QRect, expectedFrame);
    kyp_test::ProbeWindow window;
    window.setFixedSize(400, 300);
    StoreFrame(stored);
    const std::optional<QRect> bounds = WINPOS_Stored(&window);
    // Before show WINPOS_Stored returns exactly what was stored, with no frame or screen
    // correction.
    QCOMPARE(bounds, std::optional<QRect>(stored));
    WINPOS_Apply(&window, *bounds);
    // The frame is not known yet, so WINPOS_Apply leaves the fixed 400 x 300 inside unchanged.
    QVERIFY(!FrameKnown(&window));
    QCOMPARE(window.size(), QSize(400, 300));

    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QVERIFY(FrameKnown(&window));
    // Once shown the frame sits at the stored place but still has its own size: the stored size
    // needs the WINPOS_ApplySize call below, which takes effect even though the window has a fixed
    // size.
    QCOMPARE(window.frameGeometry(), QRect(stored.topLeft(), QSize(404, 304)));
    WINPOS_ApplySize(&window, *bounds);
    QCOMPARE(window.frameGeometry(), expectedFrame);
}

void WindowGeometryTest::nothingStoredLeavesThePlacementToThePlatform_data()
{
    QTest::addColumn<QVariant>("value"); // in all four keys; invalid: none stored
    QTest::newRow("no key") << QVariant();
    // Text in every key counts the same as no key: WINPOS_Stored gives nullopt and WINPOS_Restore
    // does not move the window.
    QTest::newRow("no usable value") << QVariant("120");
}

void WindowGeometryTest::nothingStoredLeavesThePlacementToThePlatform()
{
    QFETCH(QVariant, value);
    if (value.isValid()) {
        for (const QString &key : {kTop, kLeft, kHeight, kWidth})
            PrefsSet(key, value);
    }
    kyp_test::ProbeWindow window;
    window.resize(400, 300);
    QCOMPARE(WINPOS_Stored(&window), std::nullopt);
    WINPOS_Restore(&window);
    QVERIFY(!window.testAttribute(Qt::WA_Moved)); // the platform places it at its show
    QCOMPARE(window.size(), QSize(400, 300));
}

void WindowGeometryTest::unusableStoredValues_data()
{
    QTest::addColumn<QVariant>("value");
    // Each of these values is rejected for its own field only; that field keeps the window's
    // current value and the other three are applied.
    QTest::newRow("text") << QVariant("120");
    QTest::newRow("Boolean") << QVariant(true);
    QTest::newRow("null") << QVariant::fromValue(nullptr);
    QTest::newRow("object") << QVariant(QVariantMap{{"x", 1}});
    QTest::newRow("list") << QVariant(QVariantList{1, 2});
    QTest::newRow("NaN") << QVariant(std::numeric_limits<double>::quiet_NaN());
    QTest::newRow("infinity") << QVariant(-std::numeric_limits<double>::infinity());
    QTest::newRow("absurdly large") << QVariant(1e12);
    QTest::newRow("beyond 64-bit integers") << QVariant(1.8e19);
}

void WindowGeometryTest::unusableStoredValues()
{
    QFETCH(QVariant, value);
    kyp_test::ProbeWindow window;
    QVERIFY(ShowAt(window, QRect(100, 80, 400, 300)));
    // Each field in turn holds the bad value; the other three are good.
    const QStringList keys{kTop, kLeft, kHeight, kWidth};
    const QRect good(20, 30, 500, 350);
    // Stored values are written again each time because the previous iteration left the bad value
    // in one key.
    for (const QString &badKey : keys) {
        const QRect before = window.frameGeometry();
        StoreFrame(good);
        PrefsSet(badKey, value);
        WINPOS_Restore(&window);
        const QRect after = window.frameGeometry();
        QCOMPARE(after.y(), badKey == kTop ? before.y() : good.y());
        QCOMPARE(after.x(), badKey == kLeft ? before.x() : good.x());
        QCOMPARE(after.height(), badKey == kHeight ? before.height() : good.height());
        QCOMPARE(after.width(), badKey == kWidth ? before.width() : good.width());
        window.setGeometry(QRect(102, 82, 400, 300)); // back to the frame at 100,80
    }
}

void WindowGeometryTest::minimumSizeRaisesTheSize()
{
    kyp_test::ProbeWindow window;
    window.setMinimumSize(300, 200);
    QVERIFY(ShowAt(window, QRect(100, 80, 400, 300)));
    // A 50 x -40 frame is below the 300 x 200 minimum, so the size stops at the minimum while the
    // stored place is still applied.
    StoreFrame(QRect(5, 6, 50, -40));
    WINPOS_Restore(&window);
    QCOMPARE(window.frameGeometry().topLeft(), QPoint(5, 6));
    QCOMPARE(window.size(), QSize(300, 200));
}

void WindowGeometryTest::fixedSizeWindowTakesTheRestoredSize_data()
{
    QTest::addColumn<QSize>("layoutSize"); // its minimumSizeHint(); invalid: none
    QTest::addColumn<QSize>("storedFrame");
    QTest::addColumn<QSize>("expectedClient");

    // The offscreen frame adds 2 pixels on each side.
    QTest::newRow("larger") << QSize() << QSize(704, 504) << QSize(700, 500);
    QTest::newRow("smaller") << QSize() << QSize(204, 104) << QSize(200, 100);
    QTest::newRow("larger than the layout size") << QSize(500, 300) << QSize(704, 504) << QSize(700, 500);
    QTest::newRow("below the layout size") << QSize(500, 300) << QSize(404, 204) << QSize(500, 300);
    QTest::newRow("beyond the desktop (hand-edited)")
        << QSize(500, 300) << QSize(40000, 40000) << Desktop() - QSize(4, 4);
}

void WindowGeometryTest::fixedSizeWindowTakesTheRestoredSize()
{
    QFETCH(QSize, layoutSize);
    QFETCH(QSize, storedFrame);
    QFETCH(QSize, expectedClient);
    kyp_test::ProbeWindow window;
    window.layoutSize = layoutSize;
    // A fixed size sets minimum and maximum to 600 x 400, so the restore must replace both bounds
    // to give any other size.
    window.setFixedSize(600, 400);
    QVERIFY(ShowAt(window, QRect(100, 80, 600, 400)));
    StoreFrame(QRect(QPoint(40, 50), storedFrame));

    WINPOS_Restore(&window);
    QCOMPARE(window.size(), expectedClient);
    QCOMPARE(window.frameGeometry().topLeft(), QPoint(40, 50));
    // Still not resizable by the user.
    QCOMPARE(window.minimumSize(), expectedClient);
    QCOMPARE(window.maximumSize(), expectedClient);
}

void WindowGeometryTest::beforeInitNothingIsSavedOrRestored()
{
    // Undoes init()'s InitModule; the file directly holds Top and Left of 5, so a restore that
    // read it would move the window.
    ResetModuleState();
    StoreSandbox::WriteFile(box_->PrefsFile(),
                            "{\"ProbeWindow_POS_Top\":5,\"ProbeWindow_POS_Left\":5}");
    kyp_test::ProbeWindow window;
    QVERIFY(ShowAt(window, QRect(100, 80, 400, 300)));
    const QRect frame = window.frameGeometry();
    WINPOS_Save(&window);
    QVERIFY(!PrefsExist(kTop));
    WINPOS_Restore(&window);
    QCOMPARE(window.frameGeometry(), frame);
}

int main(int argc, char **argv)
{
    // The platform only gets the two-screen configuration when the offscreen platform was already
    // chosen; any other platform is left alone, and restoreOffEveryScreen then skips.
    if (qgetenv("QT_QPA_PLATFORM") == "offscreen")
        qputenv("QT_QPA_PLATFORM", "offscreen:configfile=" KYP_SCREENS_FILE);
    // Qt reads QT_QPA_PLATFORM when the application object is built, so the variable has to be set
    // before this line; that is why main() is written out instead of using a test macro.
    QApplication app(argc, argv);
    WindowGeometryTest test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_window_geometry.moc"
