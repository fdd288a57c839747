#pragma once
#include <QString>

// Where a program of the client's (or the updater) lies: `name` in `folder`,
// with ".exe" on Windows ("netbird" is netbird.exe there).
QString ProgramPath(const QString &folder, const QString &name);

// The same in the folder of the running executable, in the platform's form.
QString ProgramBesideExecutable(const QString &name);
