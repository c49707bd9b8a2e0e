// Which offered version's failures the user was told of: a hidden run (the program's start) tells
// the user once per offered version and cause why its update cannot be downloaded or installed,
// so an update that fails the same way at every start does not interrupt every start, while a
// new cause is told. Kept in the updater's folder of this user as the version's line followed by
// a line per cause told. Beside it, the version whose download the network cut: a cut is retried
// at the next start without a word and told only when it comes again.
#pragma once

#include <string>

namespace hopvane {

// Why an offered update is not installed, one for each thing the user is told.
enum class FailureCause {
    NoFolder, // neither download folder can be used
    PackageMissing, // the service does not have the package
    DownloadCut, // the network cut the download
    DownloadMismatch, // the download is not what the description's digest says
    DownloadUnwritten, // the download could not be written (a full disk)
    NotAZip, // a zip package that is none
    Damaged, // a zip package refused as damaged
    FolderRefused, // the package's folder cannot take the update
    NotUnpacked, // a file of the package could not take its place
    NoInstallerNamed, // the description names no file to run
    InstallerMissing, // the package does not hold the file to run
    InstallerNotOwn, // the file to run is no file of the user's own, or others may write it
    InstallerMismatch, // the unpacked file to run is not what the description's digest says
    InstallerNotStarted, // the installer did not start
};

// Whether the user was told that the update to version failed for cause; false when nothing is
// kept (no folder of the user's own): then the user is told again rather than never. A record an
// earlier updater kept names the version alone: it stands for every cause, as it did then.
bool failureToldOf(const std::wstring &version, FailureCause cause);
// Keeps cause among those the user was told of for version; a record of another version goes.
void rememberFailureTold(const std::wstring &version, FailureCause cause);

// Whether an earlier run's download of version was cut; false when nothing is kept.
bool downloadCutBefore(const std::wstring &version);
// Keeps version as the one whose download was cut.
void rememberDownloadCut(const std::wstring &version);
// A download that completed: the next cut is a first one again.
void forgetDownloadCut();

} // namespace hopvane
