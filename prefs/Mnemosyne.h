#pragma once
#include <QString>
#include <QVariant>
#include <QVariantList>
#include <functional>
#include <stdexcept>

// The program's memory between runs: one JSON preferences file in a root folder
// ".<AppName>", beside a "CACHE" folder (kept) and a "TEMP" folder (emptied at
// every start). Values live in memory and reach the file at CloseModule.
namespace Mnemosyne {

// Input/output failure of the store. Raised without a message where the store
// itself gives up (no base folder, root folder not made).
class IOException : public std::runtime_error {
public:
    IOException() : std::runtime_error("") {}
    explicit IOException(const std::string &what) : std::runtime_error(what) {}
};

// The three candidate base folders; an empty path means "not available".
struct BaseFolders {
    QString sharedAppData; // all-users application data
    QString userAppData;   // the user's application data
    QString home;          // the user's home
};
using BaseFolderLookup = std::function<BaseFolders()>;
// Replaces the platform lookup (tests); an empty function restores it.
void SetBaseFolderLookup(BaseFolderLookup lookup);
BaseFolders PlatformBaseFolders();

void InitModule(const QString &appName, bool shared); // may throw IOException
void CloseModule();  // writes the file and purges the cache; nothing before InitModule
void FlushModule();  // same as CloseModule

bool PrefsExist(const QString &key);
QVariant PrefsGet(const QString &key, const QVariant &defaultValue);
void PrefsSet(const QString &key, const QVariant &value);
void PrefsInitialize(const QString &key, const QVariant &value);

// Steps of InitModule / CloseModule, public for tests.
void PREFS_Init();
void PREFS_Save();
void CACHE_Init();

// Where things are (empty before InitModule).
QString RootFolder();
QString PrefsFilePath();
bool IsInitialized();

// Back to the process-start state (tests).
void ResetModuleState();

// Fills "%1", "%2"... with the values turned to text, in order.
QString StringMaker(const QString &templ, const QVariantList &values);
template <typename... Ts>
QString StringMaker(const QString &templ, const Ts &...values)
{
    return StringMaker(templ, QVariantList{QVariant::fromValue(values)...});
}

} // namespace Mnemosyne
