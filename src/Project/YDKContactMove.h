// A contact that changes its role is stored again as a new record and its old record deleted
// (the service keeps a contact's role fixed). Before the first call the move is kept in a local
// note; the note goes once the service holds the contact under one role only. A stop in between
// leaves the note, and the next opening of the project finishes the move (or, when the new
// record never arrived, leaves the contact as it was). GUI thread only.
#pragma once

#include "YDKProjectRecords.h"

#include <QString>

namespace YDKContactMove {

enum class Outcome {
    Moved, // the service holds the contact under its new role only
    Kept, // the new record was refused: the contact stays as it was
    Pending, // the old record is still to be deleted; the note stays for the next opening
    NotStarted, // the note could not be kept: nothing was sent
};

// Moves the contact (its cantactId: the old record) to the record's new role.
Outcome move(const YDKContactInfo &contact);
// Finishes what a stopped move of the project left, if anything; true when nothing is left.
bool finishPending(const QString &projectId);
// The note's path; empty for a project id that cannot name a file.
QString notePath(const QString &projectId);

} // namespace YDKContactMove
