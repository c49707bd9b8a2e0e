// Replaces a project's common positions on the document service, which only offers "delete
// them all" and "create one". Before the first call the old list and the intended one are kept
// in a local note; the note goes only once the service holds one of the two whole. A stop in
// between leaves the note, and the next reader of the positions finishes the replacement (or,
// when the service refuses a position, puts the old list back), unless the positions were
// saved elsewhere meanwhile. GUI thread only.
#pragma once

#include <QList>
#include <QPair>
#include <QString>

class YDKPositionReplacement
{
public:
    // A position: kind ("floor", "pipeline", "element") and name, in the order they are sent.
    using Position = QPair<QString, QString>;
    using List = QList<Position>;

    enum class Outcome {
        Replaced, // the service holds the new list
        Restored, // a position was refused: the service holds the old list again
        Unchanged, // nothing was deleted (the old list could not be read or the note not kept)
        Pending, // the service holds neither whole; the note stays for the next opening
        Dropped, // the positions were saved elsewhere since: the note went, nothing was sent
    };
    struct Result
    {
        Outcome outcome = Outcome::Unchanged;
        // What to tell the user; empty after a replacement that went through, unless an
        // earlier unfinished save was dropped on the way.
        QString message;
    };

    // Replaces the project's positions with list.
    static Result replace(const QString &projectId, const List &list);
    // Finishes what a stopped replacement left of the project, if anything: Replaced or
    // Restored once the note is gone (message empty when there was nothing to do), Pending
    // while the service still cannot be brought to either list. Only while the service holds
    // what the stopped replacement left (its old list or part of the list it was sending):
    // positions saved elsewhere meanwhile are kept, and the note is Dropped with a message.
    static Result finishPending(const QString &projectId);
    // The note's path; empty for a project id that cannot name a file.
    static QString notePath(const QString &projectId);
};
