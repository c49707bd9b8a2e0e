// The child of the commit tests. "unpack <zip> <folder> [<step> <rename>]" unpacks the package
// as the updater does and, given a step, raises SIGKILL on itself there (exit 0: unpacked, 1:
// not). "recover [<step> <count>]" ends interrupted commits as the updater's start does, killed
// at the step when one is given.
#include "CodePage.h"
#include "GZip.h"

#include <csignal>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {
hopvane::CommitStep killStep;
int killRename = 0;

void killHere(hopvane::CommitStep step, int rename)
{
    if (step == killStep && rename == killRename)
        std::raise(SIGKILL);
}

bool stepNamed(const char *name, hopvane::CommitStep &step)
{
    using hopvane::CommitStep;
    const struct
    {
        const char *name;
        CommitStep step;
    } steps[] = {{"staged", CommitStep::Staged}, {"journal-half", CommitStep::JournalHalfWritten},
        {"journal", CommitStep::JournalWritten}, {"rename", CommitStep::Rename}, {"renamed", CommitStep::Renamed},
        {"journal-removed", CommitStep::JournalRemoved}, {"restore", CommitStep::Restore}};
    for (const auto &known : steps) {
        if (std::strcmp(known.name, name) == 0) {
            step = known.step;
            return true;
        }
    }
    return false;
}
} // namespace

int main(int argc, char **argv)
{
    if ((argc == 2 || argc == 4) && std::strcmp(argv[1], "recover") == 0) {
        if (argc == 4) {
            if (!stepNamed(argv[2], killStep))
                return 2;
            killRename = std::atoi(argv[3]);
            hopvane::setCommitStepHook(killHere);
        }
        hopvane::recoverInterruptedUnpackings();
        return 0;
    }
    if ((argc != 4 && argc != 6) || std::strcmp(argv[1], "unpack") != 0)
        return 2;
    if (argc == 6) {
        if (!stepNamed(argv[4], killStep))
            return 2;
        killRename = std::atoi(argv[5]);
        hopvane::setCommitStepHook(killHere);
    }
    try {
        hopvane::GZip zip(platform::utf8ToWide(argv[2]));
        return zip.unzipFile(argv[3]) ? 0 : 1;
    } catch (const std::runtime_error &) {
        return 1;
    }
}
