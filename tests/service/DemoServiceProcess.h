// The standalone double as a child process on free ports: started and its "ready" line read,
// which names the address of each service.
#pragma once

#include <QString>
#include <QStringList>

class QProcess;

struct DemoServiceUrls
{
    QString document;
    QString weather;
    QString member;
    QString record;
    QString update; // ends in "/autoUpdate"
};

// Starts the double's program with the arguments and waits for its ready line; false, with a
// warning holding what it printed, when none comes.
bool startDemoService(QProcess &process, const QString &program, const QStringList &arguments, DemoServiceUrls &urls);
