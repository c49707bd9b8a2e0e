// The child of the commit tests. "unpack <zip> <folder> [<step> <rename>]" unpacks the package
// as the updater does and, given a step, raises SIGKILL on itself there (exit 0: unpacked, 1:
// not). "recover [<step> <count>]" ends interrupted commits as the updater's start does, killed
// at the step when one is given. Instead of a step, "at <n>" kills it at the n-th step of any
// kind it reaches (from 0), once it wrote that step ("rename 3") on its standard output.
#include "CodePage.h"
#include "GZip.h"

#include <atomic>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <string>

#include <unistd.h>

namespace {
hopvane::CommitStep killStep;
int killRename = 0;
// The steps reached so far: the flushes reach theirs from several threads.
std::atomic<int> stepsReached {0};
int killAtCount = -1;

const struct
{
    const char *name;
    hopvane::CommitStep step;
} kSteps[] = {{"staging", hopvane::CommitStep::Staging}, {"staged", hopvane::CommitStep::Staged},
    {"journal-half", hopvane::CommitStep::JournalHalfWritten}, {"journal", hopvane::CommitStep::JournalWritten},
    {"rename", hopvane::CommitStep::Rename}, {"renamed", hopvane::CommitStep::Renamed},
    {"journal-removed", hopvane::CommitStep::JournalRemoved}, {"restore", hopvane::CommitStep::Restore},
    {"flushed", hopvane::CommitStep::FileFlushed}, {"removing", hopvane::CommitStep::Removing}};

void killHere(hopvane::CommitStep step, int rename)
{
    if (step == killStep && rename == killRename)
        std::raise(SIGKILL);
}

void killAtCountHere(hopvane::CommitStep step, int count)
{
    if (stepsReached++ != killAtCount)
        return;
    std::string reached = "?";
    for (const auto &known : kSteps) {
        if (known.step == step)
            reached = known.name;
    }
    reached += ' ' + std::to_string(count) + '\n';
    if (::write(STDOUT_FILENO, reached.data(), reached.size())) { }
    std::raise(SIGKILL);
}

// "<step> <n>" or "at <n>": where to die; false when neither.
bool killAt(const char *what, const char *n)
{
    if (std::strcmp(what, "at") == 0) {
        killAtCount = std::atoi(n);
        hopvane::setCommitStepHook(killAtCountHere);
        return true;
    }
    for (const auto &known : kSteps) {
        if (std::strcmp(known.name, what) == 0) {
            killStep = known.step;
            killRename = std::atoi(n);
            hopvane::setCommitStepHook(killHere);
            return true;
        }
    }
    return false;
}
} // namespace

int main(int argc, char **argv)
{
    if ((argc == 2 || argc == 4) && std::strcmp(argv[1], "recover") == 0) {
        if (argc == 4 && !killAt(argv[2], argv[3]))
            return 2;
        hopvane::recoverInterruptedUnpackings();
        return 0;
    }
    if ((argc != 4 && argc != 6) || std::strcmp(argv[1], "unpack") != 0)
        return 2;
    if (argc == 6 && !killAt(argv[4], argv[5]))
        return 2;
    try {
        hopvane::GZip zip(platform::utf8ToWide(argv[2]));
        return zip.unzipFile(argv[3]) ? 0 : 1;
    } catch (const std::runtime_error &) {
        return 1;
    }
}
