// Loads the system's font configuration on a thread of its own while the application object is
// made: the login window's first text needs it, and reading it takes longer than making the
// application object. Made just before the application object, wait() just after it.
// The configuration's reader looks at the environment while it runs, which nobody may change
// meanwhile; the one change the toolkit itself makes there (under X11 it takes the desktop's
// start-up notice id out) is made before the thread starts, and the id handed to the toolkit
// by wait().
#pragma once

#include <QByteArray>

#include <thread>

class YDKFontConfigWarmUp
{
public:
    YDKFontConfigWarmUp();
    ~YDKFontConfigWarmUp();
    YDKFontConfigWarmUp(const YDKFontConfigWarmUp &) = delete;
    YDKFontConfigWarmUp &operator=(const YDKFontConfigWarmUp &) = delete;

    // Once the application object exists: returns when the configuration is loaded. Later calls
    // return at once.
    void wait();

private:
    QByteArray m_startupId;
    std::thread m_thread;
};
