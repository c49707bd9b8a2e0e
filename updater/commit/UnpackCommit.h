// Puts the files of an unpacked update package in place as one step that a kill cannot leave
// half done, and ends such a step that a killed run left behind. Free of Qt: the updater uses it
// to unpack, and the program calls recoverInterruptedCommits() at start-up before anything else.
//
// How a commit goes, in a target folder:
// 1. The unpacking opens the target folder part by part from the root without following a link
//    (openTrustedFolder), refuses it unless it is the user's own and closed to writing by others
//    and every folder above it is closed too, locks it (no other process touches it meanwhile) and registers it in
//    the updater's folder of this user ("commits"), so the program, which does not know where
//    updates unpack, finds it.
// 2. Every file is written into a staging folder ".hopvane-unpack-XXXXXX" inside the target
//    folder (so each move is a rename on one disk); then they are flushed. From the opening on,
//    every file and folder is made, written, examined, flushed, moved and removed through the
//    folder's descriptor: no name is resolved twice, so nobody can turn the path elsewhere.
// 3. The commit record is written twice, each copy with its own checksum: into the registration,
//    then as ".hopvane-commit" in the folder (a temporary file, flushed, renamed, the folder
//    flushed). It names the staging folder, the folders to make, and per file its place, its
//    size and inode (which a rename keeps).
// 4. The folders are made; per file, the file it replaces is renamed to "replaced-<n>" in the
//    staging folder, then the staged file "<n>" is renamed to its place.
// 5. The record is removed, then the staging folder, and last the registration, which is what
//    leads a start to the folder.
// Every name below the folder is opened part by part from the folder without following a link,
// and a record or staging folder that is not the user's own is never acted on.
// A staging folder without a record is removed as the leftover of a killed unpacking: before the
// record it holds no original, after the record went the commit is over.
//
// Ending an interrupted commit: the record goes only after the last move, so a commit whose
// record is gone is over: its leftovers go, nothing is moved. What stands in the folder tells
// how it ended: no new file in place and no original set aside, it never began (nothing is
// said); otherwise, when a new file is no longer as it was written, it is reported, not undone:
// it may be the user's own change since. Otherwise,
// when every new file is still found (staged, or in its place with
// its recorded size and inode) the commit is finished as the commit itself goes, each original
// kept: all new, the state the run was bringing about with a package that was verified and
// written in full before the record. Otherwise (a new file is gone: a killed roll-back had begun,
// or something outside removed it) it is rolled back, and only with the staging folder that holds
// the originals: each kept original goes back, new files in
// place are removed, made folders go: all old. A roll forward that cannot move a file rolls back
// instead. Both are safe to repeat when killed themselves. A damaged copy of the record is
// ended from the other; when both cannot be read (bad form or checksum), it is reported and
// nothing is deleted.
#pragma once

#include <cstdint>
#include <string>
#include <unordered_set>
#include <vector>

namespace hopvane {

// The updater's own folder of this user: "Hopvane-<user id>" in the shared documents folder,
// closed to everybody else (platform::privateFolder); empty when it cannot be made.
std::string updaterUserFolder();

// Makes the folder ("/" separators; a relative one is taken from the working folder) and those of its parents that do
// not exist, each closed to everybody else: the unpacking refuses a folder that others can write into. Nothing is made
// through a link or below a folder others can change (openTrustedFolder); returns why in the user's words then, empty
// when the folder is there and trusted.
std::string makePrivateFolders(const std::string &folder);

// The one rule for a name from a package or a commit record (UTF-8, separators "/" or "\\"; a
// folder entry may end in one): no drive, every part a plain name (names::isPlainName), so the
// name stays inside the target folder.
bool isSafeEntryName(const std::string &name);

enum class CommitRecovery {
    Nothing, // no commit was under way (leftovers of killed unpackings were removed)
    Finished, // an interrupted commit was completed: every file new
    Unconfirmed, // a commit past its last move whose new files are not all as written
                 // (changed since): nothing moved, reported once
    RolledBack, // an interrupted commit was undone: every file as before
    Busy, // another process unpacks into the folder now: left alone
    Damaged, // the commit record cannot be read: reported, nothing deleted
    Failed, // a file could not be moved either way: record and staging folder kept
    NotOwn, // the folder, its record or its staging folder is not this user's own, or others can
            // write the folder: nothing in it is acted on
};
const char *describe(CommitRecovery outcome);

struct FolderRecovery
{
    std::string folder;
    CommitRecovery outcome = CommitRecovery::Nothing;
    // For Damaged, Failed and NotOwn: which folder is incomplete or refused and what the user can
    // do, in the user's words (UTF-8); empty for the other outcomes.
    std::string reason;
};

// Ends what killed runs left in every folder registered for this user (a commit, staging
// folders, a half-written record), without waiting for a folder another process holds. The
// registration goes once the folder is in order. The record is kept twice (in the folder and in the registration, each
// with its own checksum): a damaged copy is ended from the other, so Damaged means both are unreadable.
std::vector<FolderRecovery> recoverInterruptedCommits();

// Stops reporting a Damaged, Failed or NotOwn folder once the user has been told: its registration goes;
// the folder keeps the record, so no unpacking acts on it until the user removes the folder.
void leaveInterruptedCommit(const std::string &folder);

// Test seam: called at each step of a commit (a test's child process kills itself there).
// The count (second argument) numbers the moves of step 4 from 0 (Rename, before each), and the
// moves and removals of a roll-back (Restore, before each); JournalRemoved comes with 0 once the
// record went, with 1 once the staging folder went (in a commit and in the ending of one).
// Staging comes before each staged file is made, with its number; FileFlushed once per staged
// file flushed, with its number, from the flushing threads; Removing before each entry of a
// folder that is removed whole (a staging folder), counted from 0 per folder.
enum class CommitStep {
    Staging,
    Staged,
    JournalHalfWritten,
    JournalWritten,
    Rename,
    Renamed,
    JournalRemoved,
    Restore,
    FileFlushed,
    Removing
};
using CommitStepHook = void (*)(CommitStep step, int rename);
void setCommitStepHook(CommitStepHook hook);

// One unpacking into a folder, whole or not at all. Not committed when it goes: everything done
// is taken back (files put in place, the files they replaced, folders made, the staging folder).
class UnpackTransaction
{
public:
    // folder: absolute (a relative one is taken from the working folder), ends with "/".
    explicit UnpackTransaction(std::string folder);
    ~UnpackTransaction();
    UnpackTransaction(const UnpackTransaction &) = delete;
    UnpackTransaction &operator=(const UnpackTransaction &) = delete;

    // Takes the folder's lock, ends what a killed run left there (recovery() says what), then
    // makes the staging folder. false when the folder cannot be locked, a left commit cannot be
    // ended (Damaged, Failed: nothing is unpacked over it) or no staging folder can be made.
    bool begin();
    CommitRecovery recovery() const { return m_recovery; }
    // Why begin() or commit() failed, in the user's words (UTF-8, naming the folder or the file):
    // a folder not the user's own or writable by others, a left commit that cannot be ended, a
    // file that cannot take its place. Empty when neither failed.
    const std::string &refusal() const { return m_refusal; }
    // Whether a file of the package can take the place relative (to the folder): an existing
    // file must be one we may write, a new one needs its folder, existing or made by the
    // unpacking under one that exists. No part is followed through a link.
    bool canPlace(const std::string &relative) const;
    // The folder (relative, separators "/" or "\") and its parents, as far as they do not exist,
    // are made by the commit, before the files move.
    void makeFolder(const std::string &relative);
    // Whether the commit makes that folder (relative, "/" separators).
    bool makesFolder(const std::string &relative) const;
    // Begins the file that takes the place target (relative to the folder): a new file in the
    // staging folder, made there through its descriptor. Returns a descriptor to write it
    // through (and fchmod); the caller closes it. -1 when it cannot be made.
    int addFile(const std::string &target);
    // Flushes the staged files, writes the record and moves every file into place. false, with
    // everything taken back, when a file cannot be flushed or moved.
    bool commit();

private:
    struct Placed
    {
        std::uint64_t inode = 0; // of the staged file, which the moves keep
        std::string target; // relative to the folder
    };
    void rollBack();

    std::string m_folder;
    std::string m_staging; // the staging folder's name in the folder
    int m_stagingFd = -1;
    std::vector<Placed> m_files;
    std::vector<std::string> m_folders; // made by this unpacking, relative, in the order made
    // The same, looked up for every file: a package may hold thousands of folders.
    std::unordered_set<std::string> m_madeFolders;
    std::string m_refusal;
    int m_lock = -1;
    bool m_recorded = false; // the commit record is on disk
    bool m_committed = false;
    CommitRecovery m_recovery = CommitRecovery::Nothing;
};

} // namespace hopvane
