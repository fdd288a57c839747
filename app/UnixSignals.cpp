/*
 * Turns SIGTERM and SIGINT into a quit on the application's thread through a self-pipe. The
 * handler writes one byte into one end of a socket pair. A socket notifier on the other end drains
 * it and calls Desktop::Quit(0).
 */
#include "UnixSignals.h"

#include "DesktopServices.h"

#include <QCoreApplication>

#ifdef Q_OS_UNIX
#include <QSocketNotifier>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

int s_wakeFds[2] = {-1, -1}; // [0] written by the handler, [1] watched by the loop

void onSignal(int)
{
    // Only async-signal-safe calls here.
    const int savedErrno = errno;
    const char byte = 1;
    [[maybe_unused]] const ssize_t written = ::write(s_wakeFds[0], &byte, 1);
    errno = savedErrno;
}

} // namespace

void InstallQuitOnTerminationSignals()
{
    // Installs at most once, and only with an application object to parent the notifier and run
    // its event loop.
    if (s_wakeFds[0] != -1 || !QCoreApplication::instance())
        return;
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, s_wakeFds) != 0) {
        s_wakeFds[0] = s_wakeFds[1] = -1;
        return;
    }
    // A full pipe must never block the handler: one pending byte is enough.
    ::fcntl(s_wakeFds[0], F_SETFL, ::fcntl(s_wakeFds[0], F_GETFL) | O_NONBLOCK);
    ::fcntl(s_wakeFds[1], F_SETFL, ::fcntl(s_wakeFds[1], F_GETFL) | O_NONBLOCK);

    auto *notifier = new QSocketNotifier(s_wakeFds[1], QSocketNotifier::Read, QCoreApplication::instance());
    QObject::connect(notifier, &QSocketNotifier::activated, notifier, [] {
        char bytes[16];
        // Reads until the non-blocking socket is empty, so bytes from several signals are consumed
        // in one activation.
        while (::read(s_wakeFds[1], bytes, sizeof bytes) > 0) {
        }
        Desktop::Quit(0);
    });

    struct sigaction action = {};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    // SA_RESTART lets system calls interrupted by the signal resume instead of failing with EINTR.
    action.sa_flags = SA_RESTART;
    ::sigaction(SIGTERM, &action, nullptr);
    ::sigaction(SIGINT, &action, nullptr);
}

#else

void InstallQuitOnTerminationSignals() {}

#endif
