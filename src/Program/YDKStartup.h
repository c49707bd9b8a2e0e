// How the program starts and ends, in one place: main runs it, and so do the tests that drive
// the whole program, so neither can leave out a step the other takes. The steps are called in
// main's order: prepareToolkit and settleToolkit around the application object (the journeys
// make theirs offscreen and need neither), setUpProcess, removeLeftovers (first instance only),
// the login window, prepareMainWindow, showMainWindow, and release after the event loop.
#pragma once

#include <QString>

#include <memory>

class QTranslator;
class RVNTranslations;
class YDKMainWindow;

class YDKStartup
{
public:
    YDKStartup();
    ~YDKStartup();
    YDKStartup(const YDKStartup &) = delete;
    YDKStartup &operator=(const YDKStartup &) = delete;

    // Before the application object exists: the toolkit's start-up settings. Nothing in the
    // program draws through OpenGL, so under X11 the toolkit loads no OpenGL driver (loading a
    // software driver takes longer than building and showing the whole login window). A value
    // the user set is kept.
    static void prepareToolkit();
    // Right after the application object exists: has the toolkit settle what prepareToolkit set
    // and gives the environment back as the user had it, so the programs started from here (the
    // desktop's opener, a browser, the updater) load OpenGL as they always do.
    static void settleToolkit();
    // Once the application object exists, before the first window: the log format, the plug-in
    // folder, the font substitutions, the hosted controls with the spreadsheet's own menus and
    // dialogs, the process seams and the window registrations. A second call does nothing.
    static void setUpProcess();
    // The toolkit's translations (compiled in) and the program's own (in the program folder's
    // "translations"); missing files leave the program untranslated, nothing is reported. A
    // second call replaces the translators of the first.
    void installTranslators();
    // Takes away the plain documents a run killed while saving left behind; only the one
    // running instance may.
    static void removeLeftovers();
    // After the login: the translations, the application's names and the ribbon style.
    void prepareMainWindow();
    // The main window as the program first shows it: backstage open, maximised.
    static YDKMainWindow *showMainWindow();
    // Deletes the window, then releases the process-wide services in their fixed order, each
    // step traced ("released <name>", category ydk.app) so the order can be checked from outside.
    static void release(YDKMainWindow *window);

    // The process's processor time so far, for the start-up lines: unlike their arrival times it
    // does not grow with other work on the machine.
    static long processorMs();

    // Set by the login window on a successful login (YDKUserManager::getLoginResult).
    static constexpr int kLoginAccepted = 2;

private:
    std::unique_ptr<QTranslator> m_toolkit;
    std::unique_ptr<RVNTranslations> m_program;
};
