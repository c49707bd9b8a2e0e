// The busy cursor while the GUI thread waits on a service with user input held back: the window
// then reads as working, not hung. Restored when the object ends; nested waits stack. Does
// nothing off the GUI thread or without a GUI application.
#pragma once

class YDKBusyCursor
{
public:
    YDKBusyCursor();
    ~YDKBusyCursor();
    YDKBusyCursor(const YDKBusyCursor &) = delete;
    YDKBusyCursor &operator=(const YDKBusyCursor &) = delete;

private:
    bool m_shown = false;
};
