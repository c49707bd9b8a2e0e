// The program: one instance, the login window first, then the ribbon main window; after its
// event loop the process-wide services are released in a fixed order (YDKStartup).
#include "StandardStreams.h"
#include "YDKStartup.h"

int main(int argc, char *argv[])
{
    // A closed standard stream would take the first file opened, and the updater would inherit it.
    platform::claimStandardStreams();
    YDKStartup::Application application(argc, argv);
    YDKStartup startup;
    if (!startup.begin() || !startup.runLogin())
        return 0;
    return startup.runMainWindow();
}
