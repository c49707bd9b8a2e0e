// The program's application object: an RVNException that escapes an event handler ends that
// handler and is shown to the user, and the event loop goes on.
#pragma once

#include <QApplication>

class RVNApplication : public QApplication
{
    Q_OBJECT
public:
    RVNApplication(int &argc, char **argv);

    // Delivers the event; an RVNException (or subclass) from delivery is shown with
    // showPromptMessage on the GUI thread (logged on other threads) and gives false.
    // Other exceptions pass.
    bool notify(QObject *receiver, QEvent *event) override;
};

class QWidget;

// Modal information box titled trRVN("Prompt") with one OK button and no default button.
void showPromptMessage(const QString &text, QWidget *parent = nullptr);

// Test seam: when set, showPromptMessage calls this instead of opening the box.
using PromptMessageHandler = void (*)(const QString &text, QWidget *parent);
void setPromptMessageHandler(PromptMessageHandler handler);
