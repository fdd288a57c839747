#include "App.h"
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
    std::unique_ptr<FEN_Principale> window(FEN_Principale::Instance());
    return app.exec();
}
