#pragma once
#include <QString>
#include <QVariant>
#include <QVariantList>
#include <functional>
#include <stdexcept>
#include <type_traits>

// The program's memory between runs: one JSON preferences file in a root folder
// ".<AppName>", beside a "CACHE" folder (kept) and a "TEMP" folder (emptied at
// every start). Values live in memory and reach the file at CloseModule.
//
// The file is one compact JSON object in UTF-8 behind a byte-order mark. Values
// read from it are held as the QVariants QJsonValue::toVariant gives (numbers,
// texts, Booleans, null, nested lists and maps) and written back unchanged; a
// QDateTime is written as ISO 8601 text with its UTC offset. A file that holds no
// JSON object (or cannot be read) gives empty preferences and is replaced at the
// next save. Saves replace the file atomically (QSaveFile) and fail silently.
namespace Mnemosyne {

// Input/output failure of the store. Raised without a message where the store
// itself gives up (no base folder, root folder not made).
class IOException : public std::runtime_error {
public:
    IOException() : std::runtime_error("") {}
    explicit IOException(const std::string &what) : std::runtime_error(what) {}
};

// The three candidate base folders; an empty path means "not available".
// Windows: ProgramData, the roaming AppData folder, the user's profile.
// Elsewhere: no all-users folder, the generic configuration folder (~/.config),
// the home folder.
struct BaseFolders {
    QString sharedAppData; // all-users application data
    QString userAppData;   // the user's application data
    QString home;          // the user's home
};
using BaseFolderLookup = std::function<BaseFolders()>;
// Replaces the platform lookup (tests); an empty function restores it.
void SetBaseFolderLookup(BaseFolderLookup lookup);
BaseFolders PlatformBaseFolders();

// The first available base folder is used (shared: all-users, user, home; not
// shared: user, home); a base folder in which the root cannot be made is not
// skipped: IOException. "TEMP" that cannot be emptied or made, or a missing
// "CACHE" that cannot be made, raises IOException (with a message) after the
// module is initialised and loaded. An existing "CACHE" that is not a folder is
// left untouched: the start goes on, with a cache that has no root.
void InitModule(const QString &appName, bool shared); // may throw IOException
void CloseModule();  // writes the file and purges the cache; nothing before InitModule
void FlushModule();  // same as CloseModule

bool PrefsExist(const QString &key);
QVariant PrefsGet(const QString &key, const QVariant &defaultValue);
void PrefsSet(const QString &key, const QVariant &value);
void PrefsInitialize(const QString &key, const QVariant &value);

// Steps of InitModule / CloseModule, public for tests. Each does nothing
// before InitModule has made the root folder.
void PREFS_Init();
void PREFS_Save();
void CACHE_Init();

// Empties and re-creates "TEMP" in `rootFolder` (the scratch step of PREFS_Init).
// Safe while another copy of the program does the same: an item that vanishes
// meanwhile counts as removed, a "TEMP" that the other copy has just made counts
// as made. Raises IOException when an item stays or "TEMP" is not a folder.
void ResetScratchFolder(const QString &rootFolder);

// Where things are (empty before InitModule), with '/' separators.
QString RootFolder();
QString PrefsFilePath();
bool IsInitialized();

// Back to the process-start state (tests). The base-folder lookup is kept.
void ResetModuleState();

// Fills "%1", "%2"... with the values turned to text, in order: every "%i" is
// replaced by the i-th value, "%1" first; text put in for one placeholder is
// searched by the later ones, and "%1" also hits the start of "%10".."%19".
QString StringMaker(const QString &templ, const QVariantList &values);

namespace detail {
template <typename T>
QVariant ToStringMakerValue(const T &value)
{
    // String literals and C strings are text, not pointers.
    using Decayed = std::decay_t<T>;
    if constexpr (std::is_same_v<Decayed, const char *> || std::is_same_v<Decayed, char *>)
        return QVariant(QString::fromUtf8(value));
    else
        return QVariant::fromValue(value);
}
} // namespace detail

template <typename... Ts>
QString StringMaker(const QString &templ, const Ts &...values)
{
    return StringMaker(templ, QVariantList{detail::ToStringMakerValue(values)...});
}

} // namespace Mnemosyne
