// The workspace tests' way through the modal windows of the ribbon groups. Message boxes are left
// to the message-box script; every other modal window is looked for until it shows, since service
// calls before it run event loops of their own.
#pragma once

#include "YDKDialog.h"
#include "YDKMessageBox.h"

#include <QApplication>
#include <QStringList>
#include <QTimer>
#include <functional>

// Runs fn; each modal window that shows meanwhile (message boxes aside) is handed to onModal,
// which must close it and returns whether to go on watching for the next one.
inline void watchModals(const std::function<void()> &fn, const std::function<bool(QWidget *)> &onModal)
{
    QTimer poll;
    poll.setInterval(5);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        QWidget *modal = QApplication::activeModalWidget();
        if (!modal || qobject_cast<YDKMessageBox *>(modal))
            return;
        if (!onModal(modal))
            poll.stop();
    });
    poll.start();
    fn();
}

// Runs fn; the first modal window it opens is handed to inside and then closed.
inline void withFirstModal(const std::function<void()> &fn, const std::function<void(QWidget *)> &inside)
{
    watchModals(fn, [&](QWidget *modal) {
        inside(modal);
        modal->close();
        return false;
    });
}

// Runs fn; the first modal frame it opens is handed to onFrame, which closes it.
inline void withFirstFrame(const std::function<void()> &fn, const std::function<void(YDKDialog *)> &onFrame)
{
    watchModals(fn, [&](QWidget *modal) {
        auto *frame = qobject_cast<YDKDialog *>(modal);
        if (!frame)
            return true;
        onFrame(frame);
        return false;
    });
}

// The object names of the modal frames that opened while fn ran; each is closed at once.
inline QStringList framesDuring(const std::function<void()> &fn)
{
    QStringList names;
    watchModals(fn, [&names](QWidget *modal) {
        if (auto *frame = qobject_cast<YDKDialog *>(modal)) {
            names.append(frame->objectName());
            frame->close();
        }
        return true;
    });
    return names;
}
