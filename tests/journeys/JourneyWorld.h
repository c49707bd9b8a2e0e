// The world a journey runs in: the standalone service double as its own process on free ports
// with a fresh data folder, a scratch program folder laid out as the local run lays it out, and
// a home of its own (configuration, data, documents, temporary files), so nothing is written
// outside the journey's temporary folder. The program runs in this process through main's own
// start-up (YDKStartup, from the application object on): the instance lock, the login window
// run modally, then the main window; a journey drives both only through their widgets.
#pragma once

#include "CountingRelay.h"

#include <QDir>
#include <QPointer>
#include <QProcess>
#include <QString>
#include <QTemporaryDir>

#include <memory>

class YDKMainWindow;
class YDKStartup;

class JourneyWorld
{
public:
    JourneyWorld();
    ~JourneyWorld();

    // The world made ready for the journeys: its folders laid out (prepare), the double started
    // and every box watched, so one that no step expects fails that step (watchBoxes).
    bool open();
    // The journeys' end: a quit, then the double stops.
    void close();

    bool isValid() const { return m_root.isValid(); }
    // Points home, configuration, data, temporary files and printed PDFs below the world's folder
    // and lays out the program folder; call before anything of the program runs.
    bool prepare();

    // Starts the double (with `offerUpdate`, offering a newer version) on the data folder, which
    // it seeds the first time; false with the reason written out.
    bool startService(bool offerUpdate = false);
    void stopService();

    // Starts the program as main does (the instance lock, the process's set-up) and logs in
    // through the login window as a person does; false when the start is refused or the window
    // stays. The box watch must run (watchBoxes).
    bool logIn(const QString &user, const QString &password);
    // Whether a second start while the program runs is refused, with its box, as a person
    // starting the program twice sees it.
    bool refusesSecondStart();
    // The main window as main shows it after the login (backstage open); the updater it starts
    // is a real process.
    YDKMainWindow *openMainWindow();
    // Closes the main window and releases what main releases at its end, the instance lock
    // included, as a quit does.
    void quit();

    QString path(const QString &relative) const { return m_root.filePath(relative); }
    QString dataFolder() const { return path(QStringLiteral("service")); }
    QString programFolder() const { return path(QStringLiteral("program")); }
    QString pdfFolder() const { return path(QStringLiteral("pdf")); }
    QString homeFolder() const { return path(QStringLiteral("home")); }
    YDKMainWindow *window() const { return m_window; }
    // Weather requests the program made since the double started.
    int weatherRequests() const { return m_weather ? m_weather->requests() : 0; }

    // Saves a picture of the widget into YDK_JOURNEY_SHOTS, when that names a folder.
    static void shoot(QWidget *widget, const QString &name);

private:
    QTemporaryDir m_root;
    std::unique_ptr<YDKStartup> m_startup;
    std::unique_ptr<QProcess> m_service;
    std::unique_ptr<CountingRelay> m_weather;
    QPointer<YDKMainWindow> m_window;
};
