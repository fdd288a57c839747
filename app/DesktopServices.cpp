#include "DesktopServices.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QProcess>

namespace Desktop {

namespace {
QuitHandler &quitHandler()
{
    static QuitHandler h;
    return h;
}
UrlHandler &urlHandler()
{
    static UrlHandler h;
    return h;
}
bool quitRequested = false;
} // namespace

LaunchException::LaunchException(const QString &path)
    : std::runtime_error(
          QStringLiteral("Impossible de démarrer %1").arg(QDir::toNativeSeparators(path)).toStdString())
{
}

void SetQuitHandler(QuitHandler handler) { quitHandler() = std::move(handler); }
void SetGotoUrlHandler(UrlHandler handler) { urlHandler() = std::move(handler); }

void Quit(int exitCode)
{
    if (quitHandler()) {
        quitHandler()(exitCode);
        return;
    }
    quitRequested = true;
    // Ends every running loop, nested ones included; before the main loop
    // has started (a start-up box), main() sees QuitRequested and stops.
    QCoreApplication::exit(exitCode);
}

bool QuitRequested()
{
    return quitRequested;
}

void GotoURL(const QUrl &url)
{
    if (urlHandler()) {
        urlHandler()(url);
        return;
    }
    QDesktopServices::openUrl(url);
}

void StartProgram(const QString &path)
{
    if (!QProcess::startDetached(path, {}))
        throw LaunchException(path);
}

} // namespace Desktop
