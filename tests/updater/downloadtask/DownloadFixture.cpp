/*
 * Sets up each test with a fresh server and folder, builds task parameters that point at both, and
 * reads back the ranges the server was asked for.
 */
#include "DownloadFixture.h"

void DownloadFixture::initTestCase()
{
    qputenv("YDK_REGISTRY_FILE", (m_registry.path() + "/registry").toUtf8()); // no proxy
    qputenv("TMPDIR", m_tempFolder.path().toUtf8());
    qputenv("XDG_RUNTIME_DIR", m_tempFolder.path().toUtf8());
}

void DownloadFixture::init()
{
    m_dir.reset(new QTemporaryDir);
    m_server.reset(new PackageDouble);
    QVERIFY(m_server->start());
    // Set again for each test, because the probe address must name the port of the server just
    // started.
    qputenv("YDK_CONNECTIVITY_PROBE", "127.0.0.1:" + QByteArray::number(m_server->port()));
}

void DownloadFixture::cleanup()
{
    // Tasks go before the server they fetch from; the folder stays until the next init() replaces
    // it.
    GD_DeleteAllTask();
    m_server.reset();
}

DOWNLOAD_PARAM DownloadFixture::param(const QByteArray &path, bool segments, int count) const
{
    DOWNLOAD_PARAM p;
    p.url = w(QString::fromLatin1(m_server->url(path)));
    p.filePath = w(m_dir->path() + "/setup.zip");
    p.allowSegments = segments;
    p.segmentCount = count;
    p.callback = record;
    return p;
}

QStringList DownloadFixture::rangesRequested() const
{
    QStringList ranges;
    for (const PackageRequest &request : m_server->requests())
        if (!request.range.isEmpty())
            ranges.append(QString::fromLatin1(request.range));
    // Segments may ask in any order; sorting is by text, so 100 comes before 20.
    ranges.sort();
    return ranges;
}
