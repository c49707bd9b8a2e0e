// The one message a print ends with, saying what it really did: the PDF files it became instead
// of paper (the file, or the folder of several), why a job went nowhere (the folder that refused
// a file, the printer that was missing or did not take the job) and what to do, or that every
// job reached its printer.
#pragma once

#include <functional>

class QString;
class QWidget;

namespace YDKPrintedPdfNotice {

// Forgets the jobs noted before a print starts, so its message counts only its own.
void startPrint();

// Shows the message for the jobs noted since the last call and forgets them. what names what was
// printed ("表格"); sentBox, when given, is the box that says every job reached its printer
// (else a message box "<what>已成功发送至打印机"). false, and nothing shown, when no job was
// noted.
bool tell(QWidget *parent, const QString &what, const std::function<void()> &sentBox = {});

// The message of a print that had no page to send: "<what>没有可打印的内容，未发送至打印机。"
void tellNothingPrinted(QWidget *parent, const QString &what);

} // namespace YDKPrintedPdfNotice
