// The stored changes of a service double that keeps no files of its own: every request that
// can change its store (any whose last path segment does not start with "get", "download",
// "check" or "find", whatever its method) is appended to a file, one length-prefixed record at a time, and the
// records are replayed in order when the double starts again. A record torn by a crash is
// dropped (and cut off the file) instead of being half-read.
#pragma once

#include "DoubleHttpServer.h"

#include <QFile>
#include <QList>
#include <QString>

class RequestJournal
{
public:
    // Reads the file's records (none when it does not exist) and keeps it open for appending;
    // false when it cannot be opened.
    bool open(const QString &filePath);
    // The whole records of a file another process may still append to, read without changing it.
    static QList<DoubleHttpRequest> read(const QString &filePath);
    // The records read by open (later appends are not added).
    const QList<DoubleHttpRequest> &records() const { return m_records; }

    // Answers every stored request through the server, in order.
    void replay(const DoubleHttpServer &server) const;
    // Appends every changing request the server handles from now on.
    void follow(DoubleHttpServer &server);
    // One record, flushed before it returns; false when it could not be written.
    bool append(const DoubleHttpRequest &request);

    static bool canChange(const DoubleHttpRequest &request);

private:
    QFile m_file;
    QList<DoubleHttpRequest> m_records;
};
