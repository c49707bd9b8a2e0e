// The table operations of the document-service client against the service double: the shared
// fixture (a scratch folder, a store behind the double, one call per operation with fixed
// arguments) and the helpers both test files use.
#pragma once

#include "DocumentStore.h"
#include "ServiceDouble.h"

#include <QByteArray>
#include <QMultiMap>
#include <QObject>
#include <QString>
#include <QTemporaryDir>

#include <memory>

namespace tableops {

enum class Service { Document, Weather };

struct Operation
{
    const char *name;
    const char *path;
    bool aes;
    Service service;
};

const Operation &operation(const QString &name);
QString mapText(const QMultiMap<QString, QString> &map);
QByteArray contents(const QString &path);
bool writeFile(const QString &path, const QByteArray &bytes);
// A real table file, as the service stores it.
QByteArray tableFileBytes(const QByteArray &part1, const QByteArray &part2);

} // namespace tableops

class tst_TableOperations : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void cleanupTestCase();

    void requestFrames_data();
    void requestFrames();
    void failureValues_data();
    void failureValues();
    void resultMapping_data();
    void resultMapping();
    void logLines_data();
    void logLines();
    void failedDownloadKeepsFile_data();
    void failedDownloadKeepsFile();
    void oldFileCannotBeRemoved_data();
    void oldFileCannotBeRemoved();
    void templateThreshold_data();
    void templateThreshold();
    void attachmentNames_data();
    void attachmentNames();
    void disclosureSubFolder();
    void hostileNames_data();
    void hostileNames();
    void divisionTreeLocation_data();
    void divisionTreeLocation();
    void tablesThroughTheStore();
    void uploadWithoutWaiting();
    void attachmentsThroughTheStore();
    void bindingsAndWeatherThroughTheStore();

private:
    // Answers the next calls to the operation's path with this reply, in its encoding.
    void script(const QString &name, const QByteArray &reply, int status = 200);
    DocumentServiceDouble &serviceOf(const QString &name);
    // Runs one operation with fixed arguments and describes its result in one line.
    QString run(const QString &name);
    QString folder() const { return m_dir->path() + QLatin1Char('/'); }
    // Where run() puts each download.
    QString targetOf(const QString &name) const;

    ServiceDouble m_double;
    std::unique_ptr<DocumentStore> m_store;
    std::unique_ptr<QTemporaryDir> m_dir;
    QByteArray m_tableFile;
    QByteArray m_templateFile;
};
