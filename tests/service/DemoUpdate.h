// The update service of the local run: the update description for whatever version the updater
// has, so it finds no newer one; on request a newer demo version whose package holds a small
// installer that only leaves a marker file behind (to try the updater's whole road).
#pragma once

#include "UpdateServiceDouble.h"

#include <QString>

class DemoUpdate
{
public:
    static QString newerVersion();
    // The file the demo installer writes, in the data folder.
    static QString markerFile(const QString &dataFolder);

    // Listens on `port` (0: a free one); packages are downloaded below the data folder.
    bool start(quint16 port, const QString &dataFolder, bool offerNewer, QString *error);
    QString url() const { return QString::fromUtf8(m_service.baseUrl()); }

private:
    UpdateServiceDouble m_service;
};
