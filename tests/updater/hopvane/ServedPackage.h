// A package the update service double serves from a file in the test's own folder.
#pragma once

#include "UpdateServiceDouble.h"

#include <QByteArray>
#include <QFile>
#include <QString>

namespace packagetest {

// Writes bytes to served and serves that file at uri; false when the file cannot be written.
inline bool serveFile(
    UpdateServiceDouble &service, const QString &served, const QByteArray &uri, const QByteArray &bytes)
{
    QFile file(served);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        return false;
    file.close();
    PackageResource resource;
    resource.diskPath = QFile::encodeName(served);
    service.packages().addResource(uri, resource);
    return true;
}

} // namespace packagetest
