#include "Mnemosyne.h"

#include <QDir>
#include <QStandardPaths>

#ifdef Q_OS_WIN
#include <qt_windows.h>
#include <shlobj.h>
#endif

namespace Mnemosyne {

#ifdef Q_OS_WIN
namespace {

// A Windows known folder, or an empty path when Windows has none to give.
// QStandardPaths has no location that is exactly ProgramData or the roaming
// AppData folder itself (its lists mix in the local AppData and the program's
// folders, and their order shifts when one is missing), so ask Windows.
QString KnownFolder(const KNOWNFOLDERID &id)
{
    PWSTR raw = nullptr;
    QString path;
    if (SUCCEEDED(SHGetKnownFolderPath(id, KF_FLAG_DEFAULT, nullptr, &raw)) && raw)
        path = QDir::fromNativeSeparators(QString::fromWCharArray(raw));
    CoTaskMemFree(raw);
    return path;
}

} // namespace
#endif

BaseFolders PlatformBaseFolders()
{
    BaseFolders folders;
#ifdef Q_OS_WIN
    folders.sharedAppData = KnownFolder(FOLDERID_ProgramData);
    folders.userAppData = KnownFolder(FOLDERID_RoamingAppData);
#else
    // No all-users folder is writable by an ordinary user here.
    folders.userAppData = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
#endif
    folders.home = QDir::homePath();
    return folders;
}

} // namespace Mnemosyne
