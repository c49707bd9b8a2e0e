// Linked into every test: the programs' logging setup runs when the test's application object
// is made, so a failing test's messages read like the program's.
#include "RVNLogging.h"

#include <QCoreApplication>

namespace {
void installTestLogging()
{
    rvn::installLogging();
}
} // namespace

Q_COREAPP_STARTUP_FUNCTION(installTestLogging)
