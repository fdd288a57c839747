#pragma once
#include <QIcon>
#include <QString>
#include <stdexcept>

// The artwork shipped with the program (compiled in as Qt resources).
//
// Each peer-state icon is one QIcon holding its 1x, 2x and 3x PNG files. A load
// that succeeded is kept for the whole run; one that failed (a file missing or
// unreadable) is tried again at the next call.
QIcon IMGPEER_Direct();
QIcon IMGPEER_Relayed();
QIcon IMGPEER_Offline();

// The logo's SVG text, read at most once per run: the read is marked as done
// before it starts, so after a failed read every call answers "".
// The failed read itself throws PictureException.
QString KYPVPN_LogoSVG();

class PictureException : public std::runtime_error {
public:
    explicit PictureException(const QString &what) : std::runtime_error(what.toStdString()) {}
};

// Test seams.
namespace Pictures {
// Folder the files are read from; the compiled-in resources by default.
void SetFolder(const QString &folder);
QString Folder();
// Number of picture and logo files opened so far.
int FileOpenCount();
// Forgets every held picture and the logo text, and resets the count.
void ResetForTests();
} // namespace Pictures
