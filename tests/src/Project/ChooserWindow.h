// What the position chooser's tests share: answering the modal window that a 代表部位 caption
// opens, once the chooser in it is shown.
#pragma once

#include "YDKDialog.h"
#include "YDKSiteChoseFrm.h"

#include <QApplication>
#include <QTimer>

#include <functional>
#include <memory>

// Calls answer with the chooser's window and the chooser the first time both are shown while
// the returned timer runs; answer is expected to close the window. Start it before the click.
inline std::unique_ptr<QTimer> answerChooserWindow(const std::function<void(YDKDialog *, YDKSiteChoseFrm *)> &answer)
{
    auto timer = std::make_unique<QTimer>();
    timer->setInterval(10);
    QTimer *t = timer.get();
    QObject::connect(t, &QTimer::timeout, [t, answer] {
        auto *frame = qobject_cast<YDKDialog *>(QApplication::activeModalWidget());
        auto *chooser = frame ? frame->findChild<YDKSiteChoseFrm *>() : nullptr;
        if (!chooser || !chooser->isVisible())
            return;
        t->stop();
        answer(frame, chooser);
    });
    t->start();
    return timer;
}
