/*
 * Names and versions the application, and routes two signals to handlers that close the
 * preferences module: deactivation and the quit signal. Each handler runs inside Guarded, so an
 * exception it lets out becomes a message box. Event_Opening runs its three steps in a fixed
 * order: it initialises the client module (handing it MessageBox), then the preferences store,
 * then the first-run entry. The notify override catches whatever any event handler lets out.
 */
#include "App.h"

#include "BuildConfig.h"
#include "ExceptionBoundary.h"
#include "MessageBox.h"
#include "Mnemosyne.h"
#include "NetBirdModule.h"

#include <QDateTime>

App::App(int &argc, char **argv) : QApplication(argc, argv)
{
    setApplicationName(QStringLiteral("KYPVPN"));
    setApplicationVersion(QStringLiteral(KYPVPN_VERSION_STRING));

    connect(this, &QGuiApplication::applicationStateChanged, this,
            Guarded([this](Qt::ApplicationState state) {
                // Only the inactive state closes the module; becoming active, hidden or suspended
                // does nothing here.
                if (state == Qt::ApplicationInactive)
                    Event_Deactivated();
            }));
    connect(this, &QCoreApplication::aboutToQuit, this, Guarded([this] { Event_Closing(); }));
}

App *App::Instance()
{
    // qobject_cast answers null when the running application object is not an App.
    return qobject_cast<App *>(QCoreApplication::instance());
}

int App::MajorVersion() { return KYPVPN_VERSION_MAJOR; }
int App::MinorVersion() { return KYPVPN_VERSION_MINOR; }
int App::BugVersion() { return KYPVPN_VERSION_PATCH; }

QString App::ExecutableFile()
{
    return QCoreApplication::applicationFilePath();
}

void App::Event_Opening()
{
    RunGuarded([] {
        NetBirdModule::InitModule(&MessageBox);
        Mnemosyne::InitModule(QStringLiteral("KYPVPN"), true);
        Mnemosyne::PrefsInitialize(QStringLiteral("KYPVPN_FirstRUN"), QDateTime::currentDateTime());
    });
}

void App::Event_Deactivated()
{
    Mnemosyne::CloseModule();
}

void App::Event_Closing()
{
    Mnemosyne::CloseModule();
}

bool App::notify(QObject *receiver, QEvent *event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (...) {
        ReportException(std::current_exception());
        // False tells Qt the event went unhandled; the exception has already been shown and goes
        // no further.
        return false;
    }
}
