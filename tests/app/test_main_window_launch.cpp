// The buttons that lead out of the program: updater, client window, about page
// and quit.
#include "CustomButton.h"
#include "FEN_Principale.h"
#include "FakeClient.h"
#include "main_window_support.h"

#include "BuildConfig.h"

#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QtTest>

// Each test builds its own FEN_Principale inside a DesktopCapture, whose quits, messages and urls
// lists are what the checks read.
class TestMainWindowLaunch : public QObject {
    Q_OBJECT

    static QString besideExecutable(const QString &name) { return FakeClient::programPath(name); }

    static void removeBesideExecutable(const QString &name)
    {
        const QString path = besideExecutable(name);
        // Owner permissions come back first so the non-executable file can be removed; remove
        // handles a file, rmdir the folder case, and both just fail when nothing is there.
        QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        QFile::remove(path);
        QDir().rmdir(path);
    }

private slots:
    // Module state is reset so no test sees what an earlier one left.
    void init() { NetBirdModule::ResetModuleState(); }

    void versionCaptionWhenTheButtonOpens()
    {
        DesktopCapture capture;
        FEN_Principale w;
        // The caption is a placeholder until the window is shown, then carries the version.
        QCOMPARE(w.BTN_Updater()->text(), QString("V X.X.X"));
        w.show();
        QCOMPARE(w.BTN_Updater()->text(), QString("V 1.67.4"));
        QCOMPARE(w.BTN_RunGUI()->text(), QString("Netbird GUI"));
    }

    void launch_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("program");
        QTest::addColumn<QString>("beside");   // "program", "nothing", "folder", "not executable"
        QTest::addColumn<QString>("message");  // expected box, or "" for none; "*" for the failure box
        QTest::addColumn<bool>("quits");
        const QString noUpdater = "Le gestionnaire de mises à jour n'est pas présent";
        const QString noGui = "ERREUR - L'application est introuvable";
        for (const auto &[button, program, missing] :
             {std::tuple{QString("BTN_Updater"), QString("Updater"), noUpdater},
              std::tuple{QString("BTN_RunGUI"), QString("netbird-ui"), noGui}}) {
            // Each program gets four rows: installed, absent, a folder in its place, or a file
            // without execute permission.
            QTest::addRow("%s started", qPrintable(program)) << button << program << "program" << "" << true;
            QTest::addRow("%s missing", qPrintable(program)) << button << program << "nothing" << missing << false;
            // "*" asks for the generic failure box instead of an exact text.
            QTest::addRow("%s is a folder", qPrintable(program)) << button << program << "folder" << "*" << false;
            QTest::addRow("%s not executable", qPrintable(program))
                << button << program << "not executable" << "*" << false;
        }
    }

    void launch()
    {
        QFETCH(QString, button);
        QFETCH(QString, program);
        QFETCH(QString, beside);
        QFETCH(QString, message);
        QFETCH(bool, quits);
        DesktopCapture capture;
        // Cleared before each row so leftovers beside the executable cannot change the outcome.
        removeBesideExecutable(program);
        std::unique_ptr<FakeClient> installed;
        if (beside == "program") {
            installed = std::make_unique<FakeClient>(program);
        } else if (beside == "folder") {
            QVERIFY(QDir().mkpath(besideExecutable(program)));
        } else if (beside == "not executable") {
            QFile f(besideExecutable(program));
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("#!/bin/sh\nexit 0\n");
            f.close();
            // Owner read and write only: the file is present but cannot be run.
            QVERIFY(f.setPermissions(QFile::ReadOwner | QFile::WriteOwner));
        }

        FEN_Principale w;
        auto *pressed = w.findChild<DesktopCustomButton *>(button);
        QVERIFY(pressed);
        QTest::mouseClick(pressed, Qt::LeftButton);

        // The program quits with code 0 only after a successful launch; every failure keeps it
        // running.
        QCOMPARE(capture.quits, quits ? QList<int>{0} : QList<int>{});
        if (message == "*") {
            QCOMPARE(capture.messages.size(), 1);
            // The generic box must name the path with native separators.
            QVERIFY2(capture.messages[0].startsWith("Erreur inattendue : ")
                         && capture.messages[0].contains(QDir::toNativeSeparators(besideExecutable(program))),
                     qPrintable(capture.messages[0]));
        } else {
            QCOMPARE(capture.messages, message.isEmpty() ? QStringList{} : QStringList{message});
        }
        if (installed) {
            // Started once, with no arguments at all.
            QTRY_COMPARE(installed->calls().size(), 1);
            QCOMPARE(installed->calls().first(), QStringList{});
        }
        // Removed again so the next row and other tests start clean.
        removeBesideExecutable(program);
    }

    void aboutOpensTheAboutPageEachTime()
    {
        DesktopCapture capture;
        FEN_Principale w;
        // Two clicks open two identical https links to the about host, with no port, query or
        // fragment, and never quit.
        w.BTN_About()->click();
        w.BTN_About()->click();
        QCOMPARE(capture.urls.size(), 2);
        const QUrl url = capture.urls.first();
        QCOMPARE(url.scheme(), QString("https"));
        QCOMPARE(url.host(), QString(KYPVPN_ABOUT_HOST));
        QCOMPARE(url.path(), QString("/aboutkypvpn"));
        QCOMPARE(url.port(), -1);
        QVERIFY(!url.hasQuery() && !url.hasFragment());
        QCOMPARE(capture.urls.last(), url);
        QVERIFY(capture.quits.isEmpty());
    }

    void quitEndsWithZero()
    {
        DesktopCapture capture;
        FEN_Principale w;
        w.BTN_Quitter()->click();
        // Quit ends the program with code 0.
        QCOMPARE(capture.quits, QList<int>{0});
    }
};

QTEST_MAIN(TestMainWindowLaunch)
#include "test_main_window_launch.moc"
