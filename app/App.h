#pragma once
#include <QApplication>
#include <QString>

// The application object: made first, lives until the process ends.
// Its opening steps initialise the VPN client module and the preferences
// store, and record the first run; each deactivation and the closing write
// the preferences file.
class App : public QApplication {
    Q_OBJECT

public:
    App(int &argc, char **argv);

    // The running application object; null when the process runs another
    // QApplication (tests of single windows).
    static App *Instance();

    static int MajorVersion();
    static int MinorVersion();
    static int BugVersion();
    static QString ExecutableFile(); // full path of the running executable

    // The opening steps, in order, stopping at the first exception (which is
    // shown in a message box; the program then goes on to its main window).
    void Event_Opening();
    void Event_Deactivated();
    void Event_Closing();

    // Last net: an exception that a handler let out into Qt's event delivery
    // is reported here and goes no further.
    bool notify(QObject *receiver, QEvent *event) override;
};
