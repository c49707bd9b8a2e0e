// The file dialogs of the ribbon groups: the toolkit's own file dialog (never the desktop's, which
// cannot be embedded) as the content of a dialog frame, in the program's button colours.
#pragma once

#include <QString>

class QFileDialog;
class YDKDialog;

// Puts a new file dialog with the name filter into the frame and closes the frame when the dialog
// is rejected; the caller connects the selection. The file-type row is hidden, and the file-name
// row too when hideFileName is set. The dialog belongs to the frame.
QFileDialog *embedFileDialog(YDKDialog *frame, const QString &filter, bool hideFileName);
