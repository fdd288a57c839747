#pragma once

// Ends the program the ordinary way when the system asks it to: SIGTERM (the
// desktop session ends, a service manager stops it) and SIGINT (Ctrl+C in a
// terminal) call Desktop::Quit(0) from the event loop (a modal box's
// included), so the closing steps run and the preferences are written. The
// signal handler only writes one byte to a pipe; the quit happens on the
// application's thread.
// Call once, after the application object is made. Does nothing on Windows.
void InstallQuitOnTerminationSignals();
