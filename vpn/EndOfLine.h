#pragma once
#include <QString>

// The platform's line end, used to join the lines of a message box text.
inline QString EndOfLine()
{
#ifdef Q_OS_WIN
    return QStringLiteral("\r\n");
#else
    return QStringLiteral("\n");
#endif
}
