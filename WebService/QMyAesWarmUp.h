// Readies the AES cipher on a thread of its own: the first cipher of a run loads every crypto
// provider and initialises the one that has it, which takes longer than building a window. The
// program starts it just before the login window, whose saved password is the first thing it
// deciphers, so the login window does not wait for it where the machine has a core to spare.
// QCA must be initialised (QCA::Initializer) for the object's whole life.
#pragma once

#include <thread>

class QMyAesWarmUp
{
public:
    QMyAesWarmUp();
    // Waits for the thread: QCA may not be released under it.
    ~QMyAesWarmUp();
    QMyAesWarmUp(const QMyAesWarmUp &) = delete;
    QMyAesWarmUp &operator=(const QMyAesWarmUp &) = delete;

private:
    std::thread m_thread;
};
