// Opens a folder the updater or the print route writes into only when nobody but this user (and
// root) can change what its path leads to: every part from "/" down is opened without following
// a link, owned by root or this user and writable by no one else, except a sticky folder of root
// (as the temporary folder is), below which the next part must be this user's own or root's and
// closed (only its owner can rename an entry of a sticky folder, and no other account can have
// made one of root's). A part its group may write counts as closed when that group is the
// user's own private group with no other member (as user-private-group systems make a home
// under umask 002). A part that is a link is followed only when the folder holding it is root's
// or this user's and writable by no one else (so only they could have made it): it is read and
// its target walked by the same rule, from "/" or from that folder; a link anywhere else is
// refused. The folder reached last must be this user's own. What is made, written or removed below it afterwards
// goes through the descriptor, so no name is resolved twice and no other account can turn the
// path elsewhere in between.
#pragma once

#include <string>

#include <sys/types.h>

namespace platform {

// What a refusal is about, so that what the user is advised to do follows it.
enum class RefusalCause {
    None, // trusted
    Owner, // who owns a part: another account, or root where the folder must be the user's own
    Other, // who may write a part, a link not followed, a part missing, unreadable or no folder
};

// The opened folder, or why it is not trusted.
struct TrustedFolder
{
    int fd = -1; // O_RDONLY | O_DIRECTORY, close-on-exec; -1 when refused
    // Empty when trusted; otherwise which part of the path is refused and why, in the user's
    // words (UTF-8), fit for the log and for a message.
    std::string refusal;
    RefusalCause cause = RefusalCause::None;
    // errno of a part that cannot be opened (ENOENT: it does not exist, ELOOP: a link that is
    // not followed, or too many links), EPERM when the rule refuses it; 0 when trusted.
    int error = 0;
    // true when the rule refused the path (who owns or may write a part, a link not followed,
    // "..", too many links); false when the system did (a part missing, one that cannot be
    // made, opened or read), which is told by its cause like any failed write.
    bool ruled = false;
    // What the user can do about a refusal of the rule, in the user's words (UTF-8), e.g. the
    // command that closes a folder to others; empty when trusted or not ruled.
    std::string step;

    TrustedFolder() = default;
    ~TrustedFolder();
    TrustedFolder(TrustedFolder &&other) noexcept;
    TrustedFolder &operator=(TrustedFolder &&other) noexcept;
    TrustedFolder(const TrustedFolder &) = delete;
    TrustedFolder &operator=(const TrustedFolder &) = delete;

    bool trusted() const { return fd >= 0; }
    // Hands the descriptor over; the caller closes it.
    int release();
};

// More links on one walk are refused (ELOOP), as the system refuses them.
constexpr int kMaxTrustedLinks = 40;

// path: absolute, "/" separators; one with a ".." part is refused (EINVAL). In a link's target
// ".." steps back to the folder the walk came from: the parent of where the walk stands, as the
// system resolves it. create: parts that do not exist are made (mode 0700), each then opened and
// checked as the others. ownLast false: the folder reached last is judged as the parts on the way
// (root's sticky shared folder passes), for a file the user names there whose folder is not the
// program's own (an export).
TrustedFolder openTrustedFolder(const std::string &path, bool create, bool ownLast = true);

// Whether gid is the user's own private group: the user's primary group, named as the user, with
// no member listed and no other account's primary group in the system's account file. Only then
// does a part its group may write stay closed to other accounts.
bool isOwnPrivateGroup(gid_t gid);

// Test seam: called before each part of a path is opened, with the folder reached so far (a
// path, "/" for the root) and the part's name; a test swaps the part for a link there.
using TrustedFolderStepHook = void (*)(const std::string &reached, const std::string &part);
void setTrustedFolderStepHook(TrustedFolderStepHook hook);

} // namespace platform
