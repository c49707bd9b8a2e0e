// The program: one instance, the login window first, then the ribbon main window; after its
// event loop the process-wide services are released in a fixed order (YDKStartup).
#include "YDKStartup.h"

int main(int argc, char *argv[])
{
    YDKStartup::Application application(argc, argv);
    YDKStartup startup;
    if (!startup.begin() || !startup.runLogin())
        return 0;
    return startup.runMainWindow();
}
