// Text from outside (peer names, this node's name, the client's output) is
// shown as it is written: never read as markup, never as a shortcut mark.
#include "DetailBoxes.h"
#include "EndOfLine.h"
#include "FEN_Configure.h"
#include "FEN_Principale.h"
#include "FakeClient.h"
#include "main_window_support.h"

#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTreeWidget>
#include <QtTest>
#include <memory>

// Each row of hostile_data goes through three paths that show outside text: a message box, the
// main window's caption, tree and boxes, and the enrolment dialog's error box.
class TestPlainText : public QObject {
    Q_OBJECT

    WindowTestFixture m_fixture;

private slots:
    void init() { m_fixture.setUp(); }

    void cleanup() { m_fixture.tearDown(); }

    // Rows cover markup, a link, a picture, three hundred nested tables, an entity, a bare
    // ampersand and a right-to-left override character.
    void hostile_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("bold") << "<b>printer</b>";
        QTest::newRow("link") << R"(<a href="https://evil.example/phish?session=1">printer</a>)";
        QTest::newRow("picture") << R"(<img src="/usr/share/pixmaps/debian-logo.png">)";
        QTest::newRow("nested tables") << QString("<table><tr><td>").repeated(300) + "x";
        QTest::newRow("entity") << "a&amp;b";
        QTest::newRow("ampersand") << "r&d.nb.example";
        QTest::newRow("right-to-left override") << QString::fromUtf8("\u202Egpj.exe");
    }

    // Every box of the program is made by MakeMessageBox.
    void boxShowsTheTextAsWritten_data() { hostile_data(); }
    void boxShowsTheTextAsWritten()
    {
        QFETCH(QString, text);
        std::unique_ptr<QMessageBox> box(MakeMessageBox("--ERREUR--" + EndOfLine() + text));
        box->show(); // laid out and drawn once
        QCoreApplication::processEvents();
        QCOMPARE(box->textFormat(), Qt::PlainText);
        // The label inside QMessageBox is found by Qt's own object name. Both the box and its
        // label must be plain text, and the label must hold the text unchanged.
        auto *label = box->findChild<QLabel *>(QStringLiteral("qt_msgbox_label"));
        QVERIFY(label);
        QCOMPARE(label->textFormat(), Qt::PlainText);
        QCOMPARE(label->text(), "--ERREUR--" + EndOfLine() + text);
    }

    void namesInTheWindowAsWritten_data() { hostile_data(); }
    void namesInTheWindowAsWritten()
    {
        QFETCH(QString, text);
        // The same text serves as this node's name and as the single peer's name.
        m_fixture.client->script("status", FakeClient::Printing(StatusJson(text, "100.92.1.1/16", {{text, "Connected", "P2P"}})));
        FEN_Principale window;
        QVERIFY(refreshAndWait(window));

        // The caption: a button reads "&" as a shortcut mark unless doubled.
        const QString caption = window.BTN_InfoConnect()->text();
        // For "r&d.nb.example" the caption must read "-- r&&d.nb.example --". Collapsing "&&"
        // gives the name back, and no shortcut letter is left.
        QCOMPARE(QString(caption).replace("&&", "&"), "-- " + text + " --");
        QVERIFY(QKeySequence::mnemonic(caption).isEmpty());

        // The tree shows plain text whatever it holds.
        QCOMPARE(window.TREE_Peers()->topLevelItemCount(), 1);
        QTreeWidgetItem *node = window.TREE_Peers()->topLevelItem(0);
        QCOMPARE(node->text(0), text);

        // Both boxes carry the names unchanged.
        window.BTN_InfoConnect()->click();
        // Emitting the signal opens the peer's box as a double click would. Each of the two boxes
        // must then start with the name exactly as written, followed by EndOfLine.
        emit window.TREE_Peers()->itemDoubleClicked(node, 0);
        QCOMPARE(m_fixture.capture->messages.size(), 2);
        QVERIFY(m_fixture.capture->messages[0].startsWith(text + EndOfLine()));
        QVERIFY(m_fixture.capture->messages[1].startsWith(text + EndOfLine()));
    }

    void clientOutputInTheEnrolmentBoxAsWritten_data() { hostile_data(); }
    void clientOutputInTheEnrolmentBoxAsWritten()
    {
        QFETCH(QString, text);
        // "up" fails with the row's text on stderr and exit code 1. The single box must show the
        // error header followed by ShownClientOutput of that text.
        m_fixture.client->script("up", FakeClient::Printing({}, text.toUtf8(), 1));
        QPointer<FEN_Configure> dialog = FEN_Configure::Instance();
        dialog->show();
        dialog->SAI_Cle()->setText("key");
        QSignalSpy told(dialog.data(), &FEN_Configure::EnrolmentEnded);
        dialog->BTN_Valide()->click();
        QVERIFY(told.wait(30000));
        QCOMPARE(m_fixture.capture->messages, QStringList{"--ERREUR--" + EndOfLine() + FEN_Configure::ShownClientOutput(text)});
        // The dialog is deleted through the QPointer, so the next row gets a new instance.
        delete dialog.data();
    }
};

QTEST_MAIN(TestPlainText)
#include "test_plain_text.moc"
