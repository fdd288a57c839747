#include "FolderTools.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

// Not QDir::removeRecursively: it follows Windows junctions into their targets
// and cannot empty read-only folders.
namespace Mnemosyne {

namespace {

constexpr auto kEveryEntry =
    QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot;

bool IsLink(const QFileInfo &info)
{
    return info.isSymLink() || info.isJunction();
}

// Nothing at `path` any more, not even a dangling link. Another copy of the
// program emptying the same folder may have removed an item first: for us that
// item is removed too.
bool IsGone(const QString &path)
{
    const QFileInfo info(path);
    return !info.exists() && !IsLink(info);
}

bool RemoveFile(const QString &path)
{
    if (QFile::remove(path))
        return true;
    QFile::setPermissions(path, QFile::permissions(path) | QFile::WriteOwner);
    return QFile::remove(path) || IsGone(path);
}

bool RemoveRealFolder(const QString &path)
{
    QFile::setPermissions(path, QFile::permissions(path) | QFile::ReadOwner | QFile::WriteOwner
                                    | QFile::ExeOwner);
    bool allGone = true;
    const QFileInfoList entries = QDir(path).entryInfoList(kEveryEntry);
    for (const QFileInfo &entry : entries) {
        bool gone = false;
        if (IsLink(entry))
            gone = RemoveLink(entry.filePath());
        else if (entry.isDir())
            gone = RemoveRealFolder(entry.filePath());
        else
            gone = RemoveFile(entry.filePath());
        allGone = gone && allGone;
    }
    return allGone && (QDir().rmdir(path) || IsGone(path));
}

} // namespace

bool IsLink(const QString &path)
{
    return IsLink(QFileInfo(path));
}

bool RemoveLink(const QString &path)
{
    // A link to a folder is a directory entry on Windows: rmdir removes the link.
    return QFile::remove(path) || QDir().rmdir(path) || IsGone(path);
}

bool RemoveFolderAndContents(const QString &path)
{
    const QFileInfo info(path);
    if (IsLink(info))
        return RemoveLink(path);
    if (!info.isDir())
        return IsGone(path);
    return RemoveRealFolder(path);
}

} // namespace Mnemosyne
