// The folder a download writes into, opened once by the updater's trusted-path rule
// (TrustedFolder.h): every file of the download is then made, resumed, renamed and removed
// relative to that descriptor, never by its path again, and no file name is followed through a
// link. Shared by the download task, its segments and the worker that writes "config.xml".
#pragma once

#include <cstdint>
#include <memory>
#include <string>

namespace platform {
enum class RefusalCause; // TrustedFolder.h
}
namespace hopvane {
using platform::RefusalCause;
}

class CDownloadFolder
{
public:
    ~CDownloadFolder();
    CDownloadFolder(const CDownloadFolder &) = delete;
    CDownloadFolder &operator=(const CDownloadFolder &) = delete;

    // path: UTF-8, "/" or "\" separators. Null, with the reason (naming the refused part) in
    // refusal and what it is about in cause (when not null), when a part of the path is a link,
    // is not owned by root or this user, or can be written by another account. create: missing
    // parts are made, closed to everybody else.
    static std::shared_ptr<CDownloadFolder> Open(
        const std::string &path, bool create, std::string *refusal, hopvane::RefusalCause *cause = nullptr);
    // Splits "folder/name" at its last separator; false when either side is empty.
    static bool SplitPath(const std::string &path, std::string *folder, std::string *name);

    int Fd() const { return m_fd; }
    const std::string &Path() const { return m_path; }

    // A work file of a download (the ".tmp" file, the resume file), read-write. An existing one
    // is kept only when it is a regular file of this user with no other name that no one else
    // may write (*resumed true); whatever else holds the name (a link, a file of another account
    // or one others may write, a second name of some file) is removed and a new file made in its
    // place. -1 with errno on failure.
    int OpenWorkFile(const std::string &name, bool *resumed) const;
    // An existing regular file of this user's own that no one else may write, read-only, not
    // through a link; -1 otherwise.
    int OpenForReading(const std::string &name) const;
    // Whether anything (a link included) has the name.
    bool Exists(const std::string &name) const;
    // Gives `from` the name `to`; an entry at `to`, a link included, is replaced, never followed.
    bool Rename(const std::string &from, const std::string &to) const;
    // Removes the name; a link goes, never what it points to.
    bool Remove(const std::string &name) const;
    // Writes bytes as the file `name`, whole: into a new file beside it, flushed to disk, that is
    // then renamed over it, so a link or another file at the name is replaced and never written
    // through.
    bool WriteWhole(const std::string &name, const std::string &bytes) const;

private:
    CDownloadFolder(int fd, std::string path);

    int m_fd = -1;
    std::string m_path;
};

// Test seam: the steps of a download at which another account could act on its folder. A test
// runs the other account's change there, so no timing decides what it meets.
enum class DownloadStep {
    FolderOpened, // the download folder was opened (by the worker, and again by the library)
    ConfigWritten, // the worker saved "config.xml"
    TempOpened, // the ".tmp" file was opened and sized
    ResumeOpened, // the resume file was opened and read
    ResumeSaved, // the resume file was written (at every progress pass)
    Checked, // the download was complete and checked, before it takes its name
    Renamed, // the package has its name
    InstallerChecked, // the file to run was found to be the user's own, before it starts
};
using DownloadStepHook = void (*)(DownloadStep step);
void setDownloadStepHook(DownloadStepHook hook);
void runDownloadStepHook(DownloadStep step);
