#include "Mnemosyne.h"

#include "DiskCache.h"
#include "FolderTools.h"
#include "PrefsFile.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStringList>
#include <memory>
#include <optional>

namespace Mnemosyne {

namespace {

// Module state, from process start to process end.
QString MNE_AppName;
QString MNE_RootFolder;                      // empty: none
std::optional<QVariantMap> MNE_Preferences; // none until PREFS_Init has loaded
std::unique_ptr<DiskCache> MNE_Cache;
bool MNE_Initialized = false;

BaseFolderLookup baseFolderLookup;

const QString kTempFolder = QStringLiteral("TEMP");
const QString kCacheFolder = QStringLiteral("CACHE");

IOException FolderFailure(const QString &what, const QString &path)
{
    return IOException(QStringLiteral("%1 : %2").arg(what, QDir::toNativeSeparators(path)).toStdString());
}

// The root must be a folder directly inside the base folder: a name such as
// "." or one holding a separator would put it elsewhere, and "TEMP" would then
// be emptied outside the store.
bool IsPlainFolderName(const QString &name)
{
    return name != QLatin1String(".") && name != QLatin1String("..")
        && !name.contains(u'/') && !name.contains(u'\\');
}

bool IsRealFolder(const QString &path)
{
    return QFileInfo(path).isDir() && !IsLink(path);
}

} // namespace

void ResetScratchFolder(const QString &rootFolder)
{
    const QString temp = rootFolder + u'/' + kTempFolder;
    if (IsLink(temp)) {
        // A link is removed as a link: whatever it points to stays untouched.
        if (!RemoveLink(temp))
            throw FolderFailure(QStringLiteral("Impossible de supprimer le lien « TEMP »"), temp);
    } else if (!RemoveFolderAndContents(temp) && !RemoveFolderAndContents(temp)) {
        // A second try: another copy of the program may have removed TEMP and
        // made it again (empty) between our removal failing and our look at it.
        // A real failure fails twice; its cause is judged only then.
        if (!QFileInfo(temp).isDir())
            throw FolderFailure(QStringLiteral("« TEMP » n'est pas un dossier"), temp);
        throw FolderFailure(QStringLiteral("Impossible de vider le dossier « TEMP »"), temp);
    }
    // Another copy of the program starting now may have made it just before us.
    if (!QDir().mkdir(temp) && !IsRealFolder(temp))
        throw FolderFailure(QStringLiteral("Impossible de créer le dossier « TEMP »"), temp);
}

void SetBaseFolderLookup(BaseFolderLookup lookup)
{
    baseFolderLookup = std::move(lookup);
}

void InitModule(const QString &appName, bool shared)
{
    MNE_AppName = appName.isEmpty()
        ? QFileInfo(QCoreApplication::applicationFilePath()).fileName()
        : appName;

    const BaseFolders bases = baseFolderLookup ? baseFolderLookup() : PlatformBaseFolders();
    QStringList candidates;
    if (shared)
        candidates << bases.sharedAppData;
    candidates << bases.userAppData << bases.home;
    QString base;
    for (const QString &candidate : candidates) {
        if (!candidate.isEmpty()) {
            base = candidate;
            break;
        }
    }
    if (base.isEmpty())
        throw IOException();

    const QString rootName = u'.' + MNE_AppName;
    if (MNE_AppName.isEmpty() || !IsPlainFolderName(rootName))
        throw IOException();
    const QString root = QDir::cleanPath(QDir::fromNativeSeparators(base) + u'/' + rootName);
    if (!QDir().mkpath(root) || !QFileInfo(root).isDir())
        throw IOException();

    MNE_RootFolder = root;
    MNE_Initialized = true;
    PREFS_Init();
    CACHE_Init();
}

void PREFS_Init()
{
    if (!MNE_Initialized)
        return;
    // Whatever the file holds that is not a JSON object gives empty preferences;
    // the file itself stays as it is until the next save replaces it.
    MNE_Preferences = ReadPrefsFile(PrefsFilePath()).value_or(QVariantMap{});
    ResetScratchFolder(MNE_RootFolder);
}

void CACHE_Init()
{
    if (!MNE_Initialized)
        return;
    MNE_Cache = std::make_unique<DiskCache>();
    MNE_Cache->SetLevel(2);
    const QString cache = MNE_RootFolder + u'/' + kCacheFolder;
    const QFileInfo info(cache);
    if (!info.exists() && !info.isSymLink()) {
        if (!QDir().mkdir(cache))
            throw FolderFailure(QStringLiteral("Impossible de créer le dossier « CACHE »"), cache);
    } else if (!info.isDir()) {
        // Someone else's item: left as it is. Nothing needs the cache, so the
        // start goes on with a cache that has no root (and is never purged).
        return;
    }
    MNE_Cache->AddRoot(cache);
}

void PREFS_Save()
{
    if (!MNE_Initialized || !MNE_Preferences)
        return;
    // A failed write is not reported: the next flush tries again.
    WritePrefsFile(PrefsFilePath(), *MNE_Preferences);
}

void CloseModule()
{
    if (!MNE_Initialized)
        return;
    PREFS_Save();
    if (MNE_Cache && !MNE_Cache->Root().isEmpty())
        MNE_Cache->DeleteAllExpired();
}

void FlushModule()
{
    CloseModule();
}

// The value operations are inert until the preferences are loaded.
bool PrefsExist(const QString &key)
{
    return MNE_Initialized && MNE_Preferences && MNE_Preferences->contains(key);
}

QVariant PrefsGet(const QString &key, const QVariant &defaultValue)
{
    return PrefsExist(key) ? MNE_Preferences->value(key) : defaultValue;
}

void PrefsSet(const QString &key, const QVariant &value)
{
    if (MNE_Initialized && MNE_Preferences)
        MNE_Preferences->insert(key, value);
}

void PrefsInitialize(const QString &key, const QVariant &value)
{
    if (MNE_Initialized && MNE_Preferences && !MNE_Preferences->contains(key))
        MNE_Preferences->insert(key, value);
}

QString RootFolder()
{
    return MNE_RootFolder;
}

QString PrefsFilePath()
{
    if (MNE_RootFolder.isEmpty())
        return {};
    return MNE_RootFolder + u'/' + MNE_AppName + QStringLiteral(".prefs");
}

bool IsInitialized()
{
    return MNE_Initialized;
}

void ResetModuleState()
{
    MNE_AppName.clear();
    MNE_RootFolder.clear();
    MNE_Preferences.reset();
    MNE_Cache.reset();
    MNE_Initialized = false;
}

} // namespace Mnemosyne
