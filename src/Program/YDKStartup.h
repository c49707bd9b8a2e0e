// How the program starts and ends, in one place: main runs it, and so do the tests that drive
// the whole program (the journeys), so neither can leave out a step the other takes. In order:
// the Application object (toolkit settings, font configuration, crypto library, the application
// object itself), begin (the instance lock, setUpProcess, the refusal of a second instance,
// removeLeftovers), runLogin, then runMainWindow, or openMainWindow and end where a test drives
// the main window instead of an event loop.
#pragma once

#include <QString>

#include <memory>

class QTranslator;
class RVNTranslations;
class RVNUniqueAppInstance;
class YDKMainWindow;

class YDKStartup
{
public:
    YDKStartup();
    ~YDKStartup();
    YDKStartup(const YDKStartup &) = delete;
    YDKStartup &operator=(const YDKStartup &) = delete;

    // The application object as the program makes it, with what must surround it: the toolkit
    // settings around it (prepareToolkit, settleToolkit), the font configuration read while it
    // is made, and the crypto library, initialised until this object goes (the service clients
    // use it up to their release). One per process, before anything else of the program.
    class Application
    {
    public:
        Application(int &argc, char **argv);
        ~Application();
        Application(const Application &) = delete;
        Application &operator=(const Application &) = delete;

    private:
        struct Parts;
        std::unique_ptr<Parts> d;
    };

    // Takes the instance lock (the program's key, in the user's data folder) and sets up the
    // process. false when another instance holds the lock: "资料程序已经运行" has been shown and
    // the run ends there. The lock is held until end.
    bool begin();
    // The login window, run modally as the user meets it; true when the user logged in.
    bool runLogin();
    // After the login: opens the main window, runs the event loop and ends; gives the loop's
    // exit code.
    int runMainWindow();
    // After the login: prepareMainWindow and showMainWindow.
    YDKMainWindow *openMainWindow();
    // The run's end: release, then the instance lock goes, so the program may start again.
    void end(YDKMainWindow *window);

    // Before the application object exists: the toolkit's start-up settings. Nothing in the
    // program draws through OpenGL, so under X11 the toolkit loads no OpenGL driver (loading a
    // software driver takes longer than building and showing the whole login window). A value
    // the user set is kept.
    static void prepareToolkit();
    // Right after the application object exists: has the toolkit settle what prepareToolkit set
    // and gives the environment back as the user had it, so the programs started from here (the
    // desktop's opener, a browser, the updater) load OpenGL as they always do.
    static void settleToolkit();
    // The toolkit's translations (compiled in) and the program's own (in the program folder's
    // "translations"); missing files leave the program untranslated, nothing is reported. A
    // second call replaces the translators of the first.
    void installTranslators();
    // The process's processor time so far, for the start-up lines: unlike their arrival times it
    // does not grow with other work on the machine.
    static long processorMs();

    // Set by the login window on a successful login (YDKUserManager::getLoginResult).
    static constexpr int kLoginAccepted = 2;

private:
    // Once the application object exists, before the first window: the log format, the plug-in
    // folder, the font substitutions, the hosted controls with the spreadsheet's own menus and
    // dialogs, the process seams and the window registrations. A second call does nothing.
    static void setUpProcess();
    // Takes away the plain documents a run killed while saving left behind, and ends an update
    // a killed updater was putting in place; only the one running instance may. A folder whose
    // update cannot be ended is said to the user in a message box once, then left to the user.
    static void removeLeftovers();
    // After the login: the translations, the application's names and the ribbon style.
    void prepareMainWindow();
    // The main window as the program first shows it: backstage open, maximised.
    static YDKMainWindow *showMainWindow();
    // Deletes the window, then releases the process-wide services in their fixed order, each
    // step traced ("released <name>", category ydk.app) so the order can be checked from outside.
    static void release(YDKMainWindow *window);

    std::unique_ptr<RVNUniqueAppInstance> m_instance;
    std::unique_ptr<QTranslator> m_toolkit;
    std::unique_ptr<RVNTranslations> m_program;
};
