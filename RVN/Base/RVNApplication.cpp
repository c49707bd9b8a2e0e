/*
 * Wraps event delivery in a catch for RVNException and passes the text to showPromptMessage, which
 * prefers an installed handler to the real box.
 */
#include "RVNApplication.h"

#include "RVNBaseUtils.h"
#include "RVNException.h"

#include <QMessageBox>
#include <QThread>
#include <atomic>

namespace {
std::atomic<PromptMessageHandler> promptHandler {nullptr};
}

RVNApplication::RVNApplication(int &argc, char **argv)
    : QApplication(argc, argv)
{
}

bool RVNApplication::notify(QObject *receiver, QEvent *event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (const RVNException &e) {
        // A box is a widget: only the GUI thread may show one.
        if (QThread::currentThread() == thread())
            showPromptMessage(e.message(), nullptr);
        else
            qWarning("Unhandled RVNException in a worker thread: %s", qUtf8Printable(e.message()));
        // The caller of notify sees false, whatever the receiver had already done before the
        // throw.
        return false;
    }
}

void showPromptMessage(const QString &text, QWidget *parent)
{
    // Loaded once, so the pointer tested is the pointer called even if another thread replaces it
    // in between.
    if (PromptMessageHandler handler = promptHandler.load()) {
        handler(text, parent);
        return;
    }
    QMessageBox box(QMessageBox::Information, trRVN("Prompt"), text, QMessageBox::Ok, parent);
    box.setDefaultButton(static_cast<QPushButton *>(nullptr));
    box.exec();
}

void setPromptMessageHandler(PromptMessageHandler handler)
{
    promptHandler.store(handler);
}
