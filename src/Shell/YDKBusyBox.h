// The modal busy box of one service operation started from a page: shown when made, stopped
// before the outcome is reported, and at the latest when it goes, so that an exception never
// leaves it on screen.
#pragma once

#include "YDKProgressDialog.h"

#include <memory>

class YDKBusyBox
{
public:
    explicit YDKBusyBox(QWidget *parent)
        : m_dialog(new YDKProgressDialog(parent))
    {
        emit m_dialog->start();
    }
    ~YDKBusyBox() { stop(); }
    YDKBusyBox(const YDKBusyBox &) = delete;
    YDKBusyBox &operator=(const YDKBusyBox &) = delete;

    void stop()
    {
        if (m_running)
            emit m_dialog->stop();
        m_running = false;
    }

private:
    std::unique_ptr<YDKProgressDialog> m_dialog;
    bool m_running = true;
};
