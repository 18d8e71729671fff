// program-shell.cpp -- the program's start-up steps, run once, without the event loop.
#include "program-shell.h"

#include "PluginEntrypoints.h"
#include "Startup.h"

#include "rb/application.h"
#include "rb/runtime.h"
#include "rb/testdriver.h"

#include <cstdio>
#include <cstdlib>
#include <string>

void StartProgramShell(bool testMode) {
    // Only the first call runs; later calls return at once, whatever testMode they pass.
    static bool started = false;
    if (started)
        return;
    started = true;

    if (testMode) {
        rb::testdriver::Start();
    } else {
        // Static, so argv outlives the call: one name, then a null pointer.
        static char name[] = "vellumet";
        static char *argv[] = {name, nullptr};
        rb::RuntimeInit(1, argv);
    }
    rb::RuntimeInitExternalClasses();
    _InitPluginEntrypoints();
    // A non-empty name ends the process with status 2, before file types, the application or its
    // menu handlers are set up.
    const std::string missing = FirstMissingPluginEntrypoint();
    if (!missing.empty()) {
        std::fprintf(stderr, "The plug-ins in bin/plugins do not register \"%s\".\n",
                     missing.c_str());
        std::exit(2);
    }
    _InitFileTypes();
    _NewAppInstance();
    _ApplicationAddMenuHandlers();
}
