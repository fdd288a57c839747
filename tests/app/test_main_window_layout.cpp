// The main window's settings and its ten controls: places, locks to the
// window's edges, focus, fonts and the custom buttons' look.
#include "CustomButton.h"
#include "DesktopCanvas.h"
#include "EdgeLocks.h"
#include "FEN_Principale.h"
#include "WorkerThread.h"
#include "main_window_support.h"

#include <QAction>
#include <QFontInfo>
#include <QPainter>
#include <QPushButton>
#include <QStyleHints>
#include <QTimer>
#include <QTreeWidget>
#include <QtTest>

// Each test builds its own FEN_Principale on the stack, and init resets NetBirdModule's state
// before every test function and every data row, so no window or module state carries over from
// one test to the next.
class TestMainWindowLayout : public QObject {
    Q_OBJECT

    static QWidget *control(FEN_Principale &w, const QString &name)
    {
        // Only direct children of the window are searched by object name, so a control nested
        // inside another widget is not found and null comes back; controlsAtLayoutSize checks for
        // that with QVERIFY before using it.
        return w.findChild<QWidget *>(name, Qt::FindDirectChildrenOnly);
    }

    // Shared by the two data-driven place tests: eight rows, each giving a control's rectangle at
    // the layout size and at a size 100 wider and 50 taller, so the difference between the two
    // columns shows which edges the control is locked to.
    static void addPlaces()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QRect>("atLayoutSize");  // 736 x 314
        QTest::addColumn<QRect>("atLargerSize");  // 836 x 364
        // The logo keeps x 20 and its 270x267 size but goes from y 8 to 58, the full 50: it
        // follows the left and bottom edges.
        QTest::newRow("logo") << "IMG_LogoKYPVPN" << QRect(20, 8, 270, 267) << QRect(20, 58, 270, 267);
        // The tree keeps its top-left corner and grows from 425x244 to 525x294, taking the whole
        // 100x50: it is locked to all four edges.
        QTest::newRow("tree") << "TREE_Peers" << QRect(302, 31, 425, 244) << QRect(302, 31, 525, 294);
        QTest::newRow("state") << "BTN_InfoConnect" << QRect(302, 8, 425, 22) << QRect(302, 8, 525, 22);
        // The quit button moves by the full 100 and 50 and keeps its 80x24 size: it follows the
        // right and bottom edges.
        QTest::newRow("quit") << "BTN_Quitter" << QRect(647, 280, 80, 24) << QRect(747, 330, 80, 24);
        QTest::newRow("about") << "BTN_About" << QRect(263, 280, 27, 24) << QRect(263, 330, 27, 24);
        // Configuration moves from x 302 to 402 and from y 280 to 330 and keeps its width, so it
        // is locked right and bottom like the quit button.
        QTest::newRow("configuration") << "BTN_Configuration" << QRect(302, 280, 194, 24) << QRect(402, 330, 194, 24);
        QTest::newRow("updater") << "BTN_Updater" << QRect(130, 280, 121, 24) << QRect(130, 330, 121, 24);
        QTest::newRow("client window") << "BTN_RunGUI" << QRect(20, 280, 98, 24) << QRect(20, 330, 98, 24);
    }

    // A pixel of the button's face, away from its rounded corners and caption.
    static QColor facePixel(QWidget *button)
    {
        const QImage image = paintedAlone(button);
        // For the 121x24 updater button this reads the pixel at (60, 2).
        return image.pixelColor(image.width() / 2, 2);
    }

    // What the widget paints itself, on a transparent image.
    static QImage paintedAlone(QWidget *widget)
    {
        // The premultiplied ARGB image is filled with transparent, so every pixel the widget does
        // not paint keeps alpha 0; customButtonCornersAreRounded relies on that.
        QImage image(widget->size(), QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        // Empty render flags leave out both the window background and the children, so only the
        // widget's own painting reaches the image.
        widget->render(&image, QPoint(), QRegion(), QWidget::RenderFlags());
        return image;
    }

private slots:
    void init() { NetBirdModule::ResetModuleState(); }

    // No show() call is needed: size, limits, flags and palette are all checked on the window just
    // after construction.
    void windowSettings()
    {
        DesktopCapture capture;
        FEN_Principale w;
        QCOMPARE(w.windowTitle(), QString("KYPVPN - VPN sans Soucis !"));
        QCOMPARE(w.size(), QSize(736, 314));
        // The user cannot resize it; the program may give it back a saved size.
        QCOMPARE(w.minimumSize(), QSize(736, 314));
        QCOMPARE(w.maximumSize(), QSize(736, 314));
        QCOMPARE(w.minimumSizeHint(), QSize(736, 314)); // the floor of a restored size
        const Qt::WindowFlags flags = w.windowFlags();
        // The title bar offers closing and minimising only; maximise and full screen are both
        // excluded.
        QVERIFY(flags & Qt::WindowCloseButtonHint);
        QVERIFY(flags & Qt::WindowMinimizeButtonHint);
        QVERIFY(!(flags & Qt::WindowMaximizeButtonHint));
        QVERIFY(!(flags & Qt::WindowFullscreenButtonHint));
        QVERIFY(w.isWindow());
        // White is assigned but the platform's background stays.
        QCOMPARE(w.BackgroundColor(), QColor(0xFF, 0xFF, 0xFF));
        QVERIFY(!w.HasBackgroundColor());
        // Equality with the application palette for this widget shows that the window's palette
        // was never given the white colour.
        QCOMPARE(w.palette().color(QPalette::Window), QApplication::palette(&w).color(QPalette::Window));
    }

    void controlsAtLayoutSize_data() { addPlaces(); }
    // The controls are already in their layout places and enabled, without tooltips, before the
    // window has ever been shown.
    void controlsAtLayoutSize()
    {
        QFETCH(QString, name);
        QFETCH(QRect, atLayoutSize);
        FEN_Principale w;
        QWidget *c = control(w, name);
        QVERIFY(c);
        QCOMPARE(c->geometry(), atLayoutSize);
        QVERIFY(c->isEnabled());
        QVERIFY(c->toolTip().isEmpty());
    }

    void controlsFollowTheirLockedEdges_data() { addPlaces(); }
    void controlsFollowTheirLockedEdges()
    {
        QFETCH(QString, name);
        QFETCH(QRect, atLayoutSize);
        QFETCH(QRect, atLargerSize);
        DesktopCapture capture;
        FEN_Principale w;
        // The window is shown first so that the size change reaches a live window; processEvents
        // then lets the queued resize and layout events run before the geometry is read.
        w.show();
        w.setFixedSize(836, 364); // what restoring a saved size does
        QCoreApplication::processEvents();
        QCOMPARE(w.size(), QSize(836, 364));
        QCOMPARE(control(w, name)->geometry(), atLargerSize);

        // Going back must give the exact layout rectangles again, which catches placement that
        // drifts when it is applied step by step from the last geometry.
        w.setFixedSize(736, 314); // and back again
        QCoreApplication::processEvents();
        QCOMPARE(control(w, name)->geometry(), atLayoutSize);
    }

    void edgeLocksOnEveryAxis_data()
    {
        QTest::addColumn<int>("edges");
        QTest::addColumn<QRect>("expected");
        // A 10,20 40x30 control in a 100x100 layout, window grown to 130x90.
        QTest::newRow("left top") << int(Qt::LeftEdge | Qt::TopEdge) << QRect(10, 20, 40, 30);
        // The window is 30 wider and 10 shorter, so a control locked right and bottom moves to x
        // 10+30 = 40 and y 20-10 = 10 and keeps its size.
        QTest::newRow("right bottom") << int(Qt::RightEdge | Qt::BottomEdge) << QRect(40, 10, 40, 30);
        // Locked on all four edges the control keeps its corner and stretches: width 40+30 = 70,
        // height 30-10 = 20.
        QTest::newRow("all four") << int(Qt::LeftEdge | Qt::RightEdge | Qt::TopEdge | Qt::BottomEdge)
                                  << QRect(10, 20, 70, 20);
        // Left and right stretch the width to 70; with only the bottom locked vertically the
        // height stays 30 and the top moves up to 10.
        QTest::newRow("left right, bottom") << int(Qt::LeftEdge | Qt::RightEdge | Qt::BottomEdge)
                                            << QRect(10, 10, 70, 30);
    }
    void edgeLocksOnEveryAxis()
    {
        QFETCH(int, edges);
        QFETCH(QRect, expected);
        // The arguments are the control's layout rectangle, its locked edges, the layout size and
        // the current window size.
        QCOMPARE(EdgeLocks::place(QRect(10, 20, 40, 30), Qt::Edges(edges), QSize(100, 100), QSize(130, 90)),
                 expected);
        // Shrinking below the layout never gives a negative size.
        QVERIFY(EdgeLocks::place(QRect(10, 20, 40, 30), Qt::Edges(edges), QSize(100, 100), QSize(0, 0)).width() >= 0);
    }

    void focusMovesAmongTreeAndPushButtonsOnly()
    {
        FEN_Principale w;
        QList<QWidget *> order;
        QWidget *first = w.TREE_Peers();
        QWidget *next = first;
        // The walk starts at the tree, goes once round the focus chain and ends when it is back at
        // the tree, keeping only widgets that accept Tab.
        do {
            if (next->focusPolicy() & Qt::TabFocus)
                order << next;
            next = next->nextInFocusChain();
        } while (next != first);
        const QList<QWidget *> expected{w.TREE_Peers(), w.BTN_InfoConnect(), w.BTN_Quitter(), w.BTN_About(),
                                        w.BTN_Configuration()};
        QCOMPARE(order, expected);
        QCOMPARE(w.IMG_LogoKYPVPN()->focusPolicy(), Qt::NoFocus);
        QCOMPARE(w.BTN_Updater()->focusPolicy(), Qt::NoFocus);
        QCOMPARE(w.BTN_RunGUI()->focusPolicy(), Qt::NoFocus);
    }

    void captionsAndButtonRoles()
    {
        FEN_Principale w;
        QCOMPARE(w.BTN_InfoConnect()->text(), QString("-- DÉCONNECTÉ --"));
        QCOMPARE(w.BTN_Quitter()->text(), QString("Quitter"));
        QCOMPARE(w.BTN_About()->text(), QString("?"));
        QCOMPARE(w.BTN_Configuration()->text(), QString("Saisir une clé de configuration ..."));
        QCOMPARE(w.BTN_Updater()->text(), QString("V X.X.X")); // until it opens
        QCOMPARE(w.BTN_RunGUI()->text(), QString("Netbird GUI"));
        // The four standard push buttons must be neither default nor auto-default, so Return does
        // not press one of them, and they keep the platform's regular weight.
        for (QPushButton *b : {w.BTN_InfoConnect(), w.BTN_Quitter(), w.BTN_About(), w.BTN_Configuration()}) {
            QVERIFY(!b->isDefault());
            QVERIFY(!b->autoDefault());
            QCOMPARE(b->font().family(), QApplication::font(b).family()); // the platform's font
            QVERIFY(!b->font().bold());
        }
        // A caption laid out for a narrower font is made smaller, never cut.
        QPushButton *config = w.BTN_Configuration();
        // Configuration is 194 wide, so its caption must fit within 194-12 = 182 pixels unless its
        // font is already down to 7 points or less.
        QVERIFY(QFontMetrics(config->font()).horizontalAdvance(config->text()) <= config->width() - 12
                || config->font().pointSizeF() <= 7);
        // The worker thread exists from construction but building the window does not start it.
        QVERIFY(w.THR_DecoReco());
        QVERIFY(!w.THR_DecoReco()->isRunning());
        // The worker's trigger: the state button's context menu and Ctrl+D.
        QVERIFY(w.BTN_InfoConnect()->actions().contains(w.ConnectDisconnectAction()));
        QCOMPARE(w.BTN_InfoConnect()->contextMenuPolicy(), Qt::ActionsContextMenu);
        QCOMPARE(w.ConnectDisconnectAction()->text(), QString("Connecter / Déconnecter"));
        QCOMPARE(w.ConnectDisconnectAction()->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_D));
        // The same action is also added to the window itself.
        QVERIFY(w.actions().contains(w.ConnectDisconnectAction()));
    }

    void treeSettings()
    {
        DesktopCapture capture;
        FEN_Principale w;
        QTreeWidget *tree = w.TREE_Peers();
        QCOMPARE(tree->columnCount(), 1);
        QVERIFY(tree->isHeaderHidden());
#ifdef Q_OS_WIN
        QVERIFY(tree->rootIsDecorated()); // tree lines are drawn on Windows only
#else
        QVERIFY(!tree->rootIsDecorated());
#endif
        QCOMPARE(tree->selectionMode(), QAbstractItemView::SingleSelection);
        QCOMPARE(tree->selectionBehavior(), QAbstractItemView::SelectRows);
        QVERIFY(tree->frameShape() != QFrame::NoFrame);
        QVERIFY(tree->font().families().startsWith("Consolas"));
        const QFontMetrics metrics(tree->font()); // Consolas or another fixed-width font
        // Equal advances for a narrow 'i' and a wide 'W' show that the font actually chosen has
        // fixed-width glyphs, whichever family was resolved.
        QCOMPARE(metrics.horizontalAdvance('i'), metrics.horizontalAdvance('W'));
        w.show();
        auto *a = new QTreeWidgetItem(tree, QStringList{"a.nb"});
        auto *b = new QTreeWidgetItem(tree, QStringList{"b.nb"});
        // Rows are 18 pixels high, and because a QRect's bottom is top+height-1, b starting at a's
        // bottom+1 means the rows touch, for example a at 0..17 and b from 18.
        QCOMPARE(tree->visualItemRect(a).height(), 18);
        QCOMPARE(tree->visualItemRect(b).top(), tree->visualItemRect(a).bottom() + 1);
    }

    void customButtonsPaintTheirOwnColours_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QColor>("face");
        QTest::addColumn<QColor>("faceDown");
        // The face colours for normal and pressed states, one row for each custom button.
        QTest::newRow("updater") << "BTN_Updater" << QColor(0x00, 0x40, 0x80) << QColor(0x00, 0x69, 0xD2);
        QTest::newRow("client window") << "BTN_RunGUI" << QColor(0xFF, 0x80, 0x00) << QColor(0xFF, 0x80, 0x40);
    }
    void customButtonsPaintTheirOwnColours()
    {
        QFETCH(QString, name);
        QFETCH(QColor, face);
        QFETCH(QColor, faceDown);
        FEN_Principale w;
        auto *button = qobject_cast<DesktopCustomButton *>(control(w, name));
        QVERIFY(button);
        QCOMPARE(button->TextColor, QColor(0xFF, 0xFF, 0xFF));
        QVERIFY(button->font().families().startsWith("Consolas"));
        QCOMPARE(facePixel(button), face);

        // The same face on a dark palette: the palette is not used.
        QPalette dark;
        dark.setColor(QPalette::Button, Qt::black);
        dark.setColor(QPalette::Window, Qt::black);
        dark.setColor(QPalette::ButtonText, Qt::gray);
        // The dark palette changes the button, window and text roles; the face pixel must stay the
        // same, because the colours come from the button's own fields and not from the palette.
        button->setPalette(dark);
        QCOMPARE(facePixel(button), face);

        // setDown shows the pressed state without a click, and it is released afterwards so the
        // hover and disabled checks start from the normal face.
        button->setDown(true);
        QCOMPARE(facePixel(button), faceDown);
        button->setDown(false);

        // No hover colour.
        QEvent enter(QEvent::Enter);
        // The Enter event is sent straight to the button, so no real mouse movement is needed to
        // test hovering.
        QApplication::sendEvent(button, &enter);
        QCOMPARE(facePixel(button), face);

        button->setEnabled(false);
        // When disabled, the face turns a fixed grey and the caption turns a lighter grey,
        // whatever the button's own colours are.
        QCOMPARE(facePixel(button), QColor(0xB0, 0xB0, 0xB0));
        QCOMPARE(button->currentTextColor(), QColor(0xE0, 0xE0, 0xE0));
    }

    void customButtonCornersAreRounded()
    {
        FEN_Principale w;
        const QImage image = paintedAlone(w.BTN_RunGUI());
        // The corner pixel lies outside the rounded face: not painted in full.
        QVERIFY(image.pixelColor(0, 0).alpha() < 255);
        // The top row at mid-width is fully opaque, so the transparent corner comes from rounding
        // and not from a face drawn inset from the top edge.
        QCOMPARE(image.pixelColor(image.width() / 2, 0).alpha(), 255);
    }

    void escapePressesQuit()
    {
        DesktopCapture capture;
        FEN_Principale w;
        w.show();
        w.activateWindow();
        // Waiting until the window is active lets the key click reach a window that has focus.
        QVERIFY(QTest::qWaitForWindowActive(&w));
        QTest::keyClick(&w, Qt::Key_Escape);
        // Escape records exactly one entry, 0, in the capture's quit list.
        QCOMPARE(capture.quits, QList<int>{0});

        // While the quit button is disabled (the worker runs), Escape does nothing.
        w.BTN_Quitter()->setEnabled(false);
        QTest::keyClick(&w, Qt::Key_Escape);
        // The list still holds only the first entry: the disabled button blocks the second Escape.
        QCOMPARE(capture.quits, QList<int>{0});
    }

    // Instance() creates and shows a window when none exists, returns the same pointer while that
    // window lives, and makes a new one once it is deleted, so it never returns the deleted
    // window.
    void accessorAnswersTheWindowThatExists()
    {
        DesktopCapture capture;
        FEN_Principale *first = FEN_Principale::Instance();
        QVERIFY(first->isVisible()); // made and shown
        QCOMPARE(FEN_Principale::Instance(), first);
        delete first;
        FEN_Principale *second = FEN_Principale::Instance();
        QVERIFY(second);
        QCOMPARE(FEN_Principale::Instance(), second);
        delete second;
    }
};

// QTEST_MAIN creates the application and runs the private slots in order; the moc include is
// needed because the Q_OBJECT class is declared in this .cpp file.
QTEST_MAIN(TestMainWindowLayout)
#include "test_main_window_layout.moc"
