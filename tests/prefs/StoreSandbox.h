#pragma once
// A store pointed at a temporary folder: the base-folder lookup answers
// folders inside it, and the module starts from its process-start state.
#include "Mnemosyne.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QtGlobal>

#ifdef Q_OS_UNIX
#include <unistd.h>
#endif

class StoreSandbox {
public:
    StoreSandbox()
    {
        Mnemosyne::ResetModuleState();
        UseBases(QString(), Path(QStringLiteral("user")), Path(QStringLiteral("home")));
    }
    ~StoreSandbox()
    {
        Mnemosyne::ResetModuleState();
        Mnemosyne::SetBaseFolderLookup({});
    }
    StoreSandbox(const StoreSandbox &) = delete;
    StoreSandbox &operator=(const StoreSandbox &) = delete;

    bool IsValid() const { return dir_.isValid(); }
    QString Path(const QString &relative) const { return dir_.filePath(relative); }

    // Empty texts mean "not available".
    void UseBases(const QString &shared, const QString &user, const QString &home)
    {
        Mnemosyne::SetBaseFolderLookup([=] { return Mnemosyne::BaseFolders{shared, user, home}; });
    }

    // The user base folder with the root and, when given, a preferences file.
    QString Root() const { return Path(QStringLiteral("user/.KYPVPN")); }
    QString PrefsFile() const { return Root() + QStringLiteral("/KYPVPN.prefs"); }
    void PlacePrefsFile(const QByteArray &bytes) const
    {
        QDir().mkpath(Root());
        WriteFile(PrefsFile(), bytes);
    }

    // Writes the file and, in the process, closes and restarts the module the
    // way two runs of the program would.
    static void Restart()
    {
        Mnemosyne::ResetModuleState();
        Mnemosyne::InitModule(QStringLiteral("KYPVPN"), false);
    }

    static void WriteFile(const QString &path, const QByteArray &bytes)
    {
        QDir().mkpath(QFileInfo(path).path());
        QFile file(path);
        if (file.open(QIODevice::WriteOnly))
            file.write(bytes);
    }
    static QByteArray ReadFile(const QString &path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

private:
    QTemporaryDir dir_;
};

// Permission bits do not stop the superuser: tests that rely on them skip then.
inline bool RunningAsRoot()
{
#ifdef Q_OS_UNIX
    return geteuid() == 0;
#else
    return false;
#endif
}

// Makes an item read-only, or writable again.
inline void SetReadOnly(const QString &path, bool readOnly)
{
    QFile::Permissions permissions = QFile::permissions(path);
    if (readOnly)
        permissions &= ~(QFile::WriteOwner | QFile::WriteUser | QFile::WriteGroup | QFile::WriteOther);
    else
        permissions |= QFile::WriteOwner;
    QFile::setPermissions(path, permissions);
}
