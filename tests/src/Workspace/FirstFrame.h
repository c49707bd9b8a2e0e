// The workspace tests' way through the modal frames of the ribbon groups.
#pragma once

#include "YDKDialog.h"
#include "YDKMessageBox.h"

#include <QApplication>
#include <QTimer>
#include <functional>

// Runs fn; the first modal frame it opens that is not a message box is handed to onFrame,
// which closes it. The frame is looked for until it shows: service calls before it run event
// loops of their own.
inline void withFirstFrame(const std::function<void()> &fn, const std::function<void(YDKDialog *)> &onFrame)
{
    QTimer poll;
    poll.setInterval(5);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto *frame = qobject_cast<YDKDialog *>(QApplication::activeModalWidget());
        if (!frame || qobject_cast<YDKMessageBox *>(frame))
            return;
        poll.stop();
        onFrame(frame);
    });
    poll.start();
    fn();
}
