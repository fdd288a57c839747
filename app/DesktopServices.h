#pragma once
#include <QString>
#include <QUrl>
#include <functional>
#include <stdexcept>

// What the program asks of the desktop: end itself, open an address in the
// web browser, start a program of its own. Tests replace the first two so
// that nothing quits or opens a browser.
namespace Desktop {

// A program that exists but could not be started.
class LaunchException : public std::runtime_error {
public:
    explicit LaunchException(const QString &path);
};

// Ends the program with exitCode: every event loop ends, the main one and any
// modal box or dialog open (a box shown at start-up included); no box is
// shown from then on. Quitting never waits for the client.
void Quit(int exitCode);
// A quit has been asked for: whatever is still to run on the way out (the
// rest of the start-up, a handler a modal dialog returned to) skips its work.
bool QuitRequested();
void GotoURL(const QUrl &url);       // the default web browser
void StartProgram(const QString &path); // no arguments; throws LaunchException

using QuitHandler = std::function<void(int)>;
using UrlHandler = std::function<void(const QUrl &)>;
// Empty handlers bring the real behaviour back.
void SetQuitHandler(QuitHandler handler);
void SetGotoUrlHandler(UrlHandler handler);

} // namespace Desktop
