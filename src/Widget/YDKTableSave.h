// The one way an open table goes back into its table file: the spreadsheet control saves its
// document into a temporary file, which is read back and packed with the configuration XML.
// Tabs, the final upload and the print engine all save through it, so every write-back is
// bounded and never replaces a table by a failed or empty save.
#pragma once

#include <QByteArray>
#include <QString>

class QAxWidget;

namespace YDKTableSave {

// The control's save is tried on a fresh private temporary file each time (YDKSaveTempFile); a
// control that never succeeds stops the save.
constexpr int kAttempts = 5;

enum class Mode {
    Full, // "SaveFile(string, int)" with 0
    Quick, // "SaveFile(QString, int)" with 1
};

// Where a save failed and why: the file of the failed step (the temporary save file, the queue
// copy or the table file) and the system's error number (0 when it had none).
struct Failure
{
    QString path;
    int errorNumber = 0;
};

// Saves the control's document with config into tablePath. With a cacheFolder (ending with a
// separator) the upload queue's copy, named as the table file, is written first; each file is
// replaced in one step while the table copies lock is held, so a crash leaves whole files and
// the queue never older than the table. When the table file cannot be written, the queue is
// left as it was before the save: a failed save is never uploaded. The document is taken only
// from an attempt that reported success and left a non-empty file; otherwise neither file is
// touched. The temporary file is deleted on every path. Returns whether both files hold the new
// save; a save that runs out of memory is a failed one. A failed save sets failure, when given.
bool save(QAxWidget *control, const QByteArray &config, const QString &tablePath, const QString &cacheFolder,
    Mode mode = Mode::Full, Failure *failure = nullptr);

// The halves of a save, for a caller that writes the files on a worker thread: the document is
// taken on the control's thread, the files are written on any thread. Every document taken is
// numbered in the order taken, and writeFiles never replaces the files of a later one, so a
// write that finishes late cannot bring back older edits.
struct TakenDocument
{
    QByteArray bytes;
    quint64 order = 0;
};
// The control's document straight from its memory ("SaveToBuffer(int)"): no temporary file and
// no disk, so the calling thread is held only while the document is serialised. A text the user
// is typing into a cell is that cell's value in the document taken; the editor stays open, its
// text, cursor and selection untouched. False for a control that fails or gives nothing.
bool takeDocument(QAxWidget *control, TakenDocument &document);
// Writes the document with config as save() does (queue copy first and taken back when the
// table file fails, each file in one step, under the table copies lock). True without writing
// when a later document of the table was written already.
bool writeFiles(
    const TakenDocument &document, const QByteArray &config, const QString &tablePath, const QString &cacheFolder);
// Whether the table file already holds what a full save of the control with config would write
// (an earlier save, nothing changed since); false when either cannot be read.
bool fileHolds(QAxWidget *control, const QByteArray &config, const QString &tablePath);

} // namespace YDKTableSave
