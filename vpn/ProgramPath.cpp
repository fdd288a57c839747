/*
 * Builds a program's absolute path from a folder and a name, adding ".exe" on Windows.
 */
#include "ProgramPath.h"

#include <QCoreApplication>
#include <QDir>

QString ProgramPath(const QString &folder, const QString &name)
{
#ifdef Q_OS_WIN
    const QString file = name + QStringLiteral(".exe");
#else
    const QString &file = name;
#endif
    // A relative folder is resolved against the current directory.
    return QDir(folder).absoluteFilePath(file);
}

QString ProgramBesideExecutable(const QString &name)
{
    return QDir::toNativeSeparators(ProgramPath(QCoreApplication::applicationDirPath(), name));
}
