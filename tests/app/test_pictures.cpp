// The artwork: peer icons loaded once, the logo read once, and the logo drawn
// stretched onto its canvas.
#include "DesktopCanvas.h"
#include "FEN_Principale.h"
#include "Pictures.h"
#include "SvgLogo.h"
#include "main_window_support.h"

#include <QDir>
#include <QFile>
#include <QPainter>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>
#include <functional>

using Accessor = std::function<QIcon()>;
// Registers the std::function type so it can fill a data column.
Q_DECLARE_METATYPE(Accessor)

namespace {

// A square PNG of one colour. The sizes 16, 32 and 48 let each scale of an icon be told apart by
// its pixmap size.
QByteArray pngOfSize(int side, QColor colour)
{
    QImage image(side, side, QImage::Format_ARGB32);
    image.fill(colour);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    // On failure QVERIFY returns only from this helper, so the test then goes on.
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// A 100 by 100 document whose red rectangle covers exactly the left half, used to measure
// stretching.
const char *const squareSvg =
    "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"100\" height=\"100\" viewBox=\"0 0 100 100\">"
    "<rect x=\"0\" y=\"0\" width=\"50\" height=\"100\" fill=\"#ff0000\"/></svg>";

} // namespace

class TestPictures : public QObject {
    Q_OBJECT

    QTemporaryDir m_folder;

    // Writes base.png at 16, @2x at 32 and @3x at 48 pixels. withThird false leaves the @3x file
    // out, for an incomplete set.
    void writeIconFiles(const QString &base, bool withThird = true)
    {
        writeFile(m_folder.filePath(base + ".png"), pngOfSize(16, Qt::red));
        writeFile(m_folder.filePath(base + "@2x.png"), pngOfSize(32, Qt::green));
        if (withThird)
            writeFile(m_folder.filePath(base + "@3x.png"), pngOfSize(48, Qt::blue));
    }

private slots:
    void init()
    {
        // The folder, the picture caches and the module state are reset before each test, so that
        // FileOpenCount starts over in each one.
        Pictures::SetFolder({});
        Pictures::ResetForTests();
        NetBirdModule::ResetModuleState();
    }
    void cleanup()
    {
        Pictures::SetFolder({});
        Pictures::ResetForTests();
    }

    void shippedIconsHoldThreeScales_data()
    {
        QTest::addColumn<Accessor>("accessor");
        QTest::newRow("direct") << Accessor(&IMGPEER_Direct);
        QTest::newRow("relayed") << Accessor(&IMGPEER_Relayed);
        QTest::newRow("offline") << Accessor(&IMGPEER_Offline);
    }
    // Asked at 16 by 16, each shipped icon gives 16, 32 and 48 pixel pixmaps at scale 1, 2 and 3,
    // one per file.
    void shippedIconsHoldThreeScales()
    {
        QFETCH(Accessor, accessor);
        const QIcon icon = accessor();
        QVERIFY(!icon.isNull());
        QList<QSize> sizes = icon.availableSizes();
        std::sort(sizes.begin(), sizes.end(), [](QSize a, QSize b) { return a.width() < b.width(); });
        QCOMPARE(sizes.size(), 3);
        QCOMPARE(icon.pixmap(QSize(16, 16), 1.0).size(), QSize(16, 16));
        QCOMPARE(icon.pixmap(QSize(16, 16), 2.0).size(), QSize(32, 32));
        QCOMPARE(icon.pixmap(QSize(16, 16), 3.0).size(), QSize(48, 48));
    }

    void iconsAreDistinct()
    {
        // Different cache keys show the three accessors return three distinct icons.
        QVERIFY(IMGPEER_Direct().cacheKey() != IMGPEER_Relayed().cacheKey());
        QVERIFY(IMGPEER_Relayed().cacheKey() != IMGPEER_Offline().cacheKey());
        QVERIFY(IMGPEER_Direct().cacheKey() != IMGPEER_Offline().cacheKey());
    }

    void successfulLoadIsKept_data() { shippedIconsHoldThreeScales_data(); }
    // The first access opens the icon's three files. A second access opens none and returns the
    // same icon, with the same cache key.
    void successfulLoadIsKept()
    {
        QFETCH(Accessor, accessor);
        const QIcon first = accessor();
        QCOMPARE(Pictures::FileOpenCount(), 3);
        const QIcon second = accessor();
        QCOMPARE(second.cacheKey(), first.cacheKey()); // the same picture
        QCOMPARE(Pictures::FileOpenCount(), 3);        // its files opened once
    }

    void failedLoadIsTriedAgain_data()
    {
        QTest::addColumn<bool>("noFileAtAll");
        QTest::newRow("all missing") << true;
        QTest::newRow("third scale missing") << false;
    }
    // A failed load is not kept. The second call opens as many files again (twice afterFirst in
    // all). Once the full set exists the load succeeds, and from then on no more files are opened.
    void failedLoadIsTriedAgain()
    {
        QFETCH(bool, noFileAtAll);
        QVERIFY(m_folder.isValid());
        Pictures::SetFolder(m_folder.path());
        QFile::remove(m_folder.filePath("IMGPEER_Direct.png"));
        QFile::remove(m_folder.filePath("IMGPEER_Direct@2x.png"));
        QFile::remove(m_folder.filePath("IMGPEER_Direct@3x.png"));
        if (!noFileAtAll)
            writeIconFiles("IMGPEER_Direct", false);

        QVERIFY(IMGPEER_Direct().isNull());
        const int afterFirst = Pictures::FileOpenCount();
        QVERIFY(afterFirst >= 1);
        QVERIFY(IMGPEER_Direct().isNull());
        QCOMPARE(Pictures::FileOpenCount(), 2 * afterFirst); // loaded again

        writeIconFiles("IMGPEER_Direct");
        const QIcon loaded = IMGPEER_Direct();
        QVERIFY(!loaded.isNull());
        const int afterSuccess = Pictures::FileOpenCount();
        QCOMPARE(IMGPEER_Direct().cacheKey(), loaded.cacheKey());
        QCOMPARE(Pictures::FileOpenCount(), afterSuccess);
    }

    void undecodableFileIsAFailure()
    {
        Pictures::SetFolder(m_folder.path());
        writeIconFiles("IMGPEER_Offline");
        writeFile(m_folder.filePath("IMGPEER_Offline@2x.png"), "not a picture");
        // One undecodable scale makes the whole icon null. Since the failure is not kept,
        // rewriting the three files makes the next call succeed.
        QVERIFY(IMGPEER_Offline().isNull());
        writeIconFiles("IMGPEER_Offline");
        QVERIFY(!IMGPEER_Offline().isNull());
    }

    // Two calls return the same text with one file open, so the text is read once and then kept.
    void logoTextIsReadOnce()
    {
        const QString text = KYPVPN_LogoSVG();
        QVERIFY(text.contains("<svg"));
        QCOMPARE(Pictures::FileOpenCount(), 1);
        QCOMPARE(KYPVPN_LogoSVG(), text);
        QCOMPARE(Pictures::FileOpenCount(), 1);
    }

    void missingLogoIsLookedForOnce()
    {
        Pictures::SetFolder(m_folder.path()); // no logo there
        // Only the first call throws. Later calls return an empty string without looking for the
        // file again, and the count stays at 1.
        QVERIFY_THROWS_EXCEPTION(PictureException, KYPVPN_LogoSVG());
        QCOMPARE(KYPVPN_LogoSVG(), QString());
        QCOMPARE(KYPVPN_LogoSVG(), QString());
        QCOMPARE(Pictures::FileOpenCount(), 1);

        // Every draw then fails, without another look for the file.
        FEN_Principale w;
        // Drawing from that empty text throws SvgException each time, still with no new file open.
        QVERIFY_THROWS_EXCEPTION(SvgException, w.DrawLogoKYP());
        QVERIFY_THROWS_EXCEPTION(SvgException, w.DrawLogoKYP());
        QCOMPARE(Pictures::FileOpenCount(), 1);
    }

    void logoIsStretchedToTheCanvas()
    {
        FEN_Principale w;
        // The canvas is 270 by 267, not square, so a square document cannot keep its ratio.
        QCOMPARE(w.IMG_LogoKYPVPN()->size(), QSize(270, 267));
        w.DrawLogoKYP();
        QCOMPARE(w.IMG_LogoKYPVPN()->backdrop().size(), QSize(270, 267));

        // A square document comes out 270 wide and 267 high, stretched: its
        // left half (red) ends at the middle of the width, whatever the ratio.
        const QImage image = RenderSvgStretched(squareSvg, QSize(270, 267));
        QCOMPARE(image.size(), QSize(270, 267));
        QCOMPARE(image.pixelColor(0, 0), QColor(Qt::red));
        QCOMPARE(image.pixelColor(133, 266), QColor(Qt::red));
        QCOMPARE(image.pixelColor(137, 0).alpha(), 0); // transparent where nothing is drawn
        QCOMPARE(image.pixelColor(269, 266).alpha(), 0);
    }

    void badLogoTextThrowsAndKeepsTheBackdrop_data()
    {
        QTest::addColumn<QString>("svg");
        QTest::newRow("empty") << QString();
        QTest::newRow("blank") << QString("  \n ");
        QTest::newRow("not SVG") << QString("hello");
        QTest::newRow("truncated") << QString(squareSvg).left(30);
    }
    // Each bad text throws from RenderSvgStretched directly and from DrawLogoKYP reading it from
    // the file. The green backdrop set beforehand must stay exactly as it was.
    void badLogoTextThrowsAndKeepsTheBackdrop()
    {
        QFETCH(QString, svg);
        QVERIFY_THROWS_EXCEPTION(SvgException, RenderSvgStretched(svg, QSize(270, 267)));

        Pictures::SetFolder(m_folder.path());
        writeFile(m_folder.filePath("KYPVPN_Logo.svg"), svg.toUtf8());
        FEN_Principale w;
        QImage before(270, 267, QImage::Format_ARGB32_Premultiplied);
        before.fill(Qt::green);
        w.IMG_LogoKYPVPN()->setBackdrop(before);
        QVERIFY_THROWS_EXCEPTION(SvgException, w.DrawLogoKYP());
        QCOMPARE(w.IMG_LogoKYPVPN()->backdrop(), before);
    }

    void documentWithoutAreaLeavesNoBackdrop_data()
    {
        QTest::addColumn<QString>("svg");
        QTest::newRow("width 0") << QString(
            "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"0\" height=\"100\"><rect width=\"9\" height=\"9\"/></svg>");
        QTest::newRow("height 0px") << QString(
            "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"100\" height=\"0px\"><rect width=\"9\" height=\"9\"/></svg>");
        QTest::newRow("view box 0 wide") << QString(
            "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 0 100\"><rect width=\"9\" height=\"9\"/></svg>");
    }
    // A document with zero width, height or view box width is not an error: DrawLogoKYP returns
    // normally but leaves the canvas with a null backdrop, replacing the green one.
    void documentWithoutAreaLeavesNoBackdrop()
    {
        QFETCH(QString, svg);
        Pictures::SetFolder(m_folder.path());
        writeFile(m_folder.filePath("KYPVPN_Logo.svg"), svg.toUtf8());
        FEN_Principale w;
        QImage before(10, 10, QImage::Format_ARGB32_Premultiplied);
        before.fill(Qt::green);
        w.IMG_LogoKYPVPN()->setBackdrop(before);
        w.DrawLogoKYP(); // no exception
        QVERIFY(w.IMG_LogoKYPVPN()->backdrop().isNull());
    }

    // Showing the window makes the canvas emit Opening once. The canvas and the window each draw
    // the logo, but the file is read once for both.
    void openingDrawsTheLogoOnceEachFromCanvasAndWindow()
    {
        DesktopCapture capture;
        FEN_Principale w;
        int draws = 0;
        connect(w.IMG_LogoKYPVPN(), &DesktopCanvas::Opening, this, [&] { ++draws; });
        w.show();
        QCOMPARE(draws, 1);
        QCOMPARE(w.IMG_LogoKYPVPN()->backdrop().size(), QSize(270, 267));
        QCOMPARE(Pictures::FileOpenCount(), 1); // both draws from one read
    }

    void brokenLogoStillLetsTheWindowShowItsState()
    {
        DesktopCapture capture;
        Pictures::SetFolder(m_folder.path());
        // A logo file that is not SVG must not stop the window from showing. Both draws fail and
        // each is reported, and the first refresh still runs and sets the unknown caption, since
        // the client is not located.
        writeFile(m_folder.filePath("KYPVPN_Logo.svg"), "not svg");
        FEN_Principale w;
        w.show(); // the client is not located: the first refresh fails too
        QCOMPARE(w.BTN_InfoConnect()->text(), QString("-- INCONNU --")); // the refresh ran
        QVERIFY(w.IMG_LogoKYPVPN()->backdrop().isNull());
        QCOMPARE(capture.messages.filter("SvgException").size(), 2); // canvas and window each
        QVERIFY(w.isVisible());
    }
};

QTEST_MAIN(TestPictures)
#include "test_pictures.moc"
