#include "App.h"
#include "DesktopServices.h"
#include "ExceptionBoundary.h"
#include "FEN_Principale.h"
#include "UnixSignals.h"

#include <memory>

int main(int argc, char **argv)
{
    App app(argc, argv);
    InstallQuitOnTerminationSignals();
    // The main window is made only once the opening steps have ended: its own
    // opening needs the client located and the preferences loaded.
    app.Event_Opening();
    if (Desktop::QuitRequested()) {
        // Asked to quit while a start-up box was open: the box is closed, the
        // window never opens, the preferences are written as at any end.
        RunGuarded([&] { app.Event_Closing(); });
        return 0;
    }
    std::unique_ptr<FEN_Principale> window(FEN_Principale::Instance());
    return app.exec();
}
