// The process-wide registry of one project's positions (部位): the cached list the document
// service gives for the project, and new standalone positions the user types. GUI thread only.
#pragma once

#include <QList>
#include <QObject>
#include <QString>

#include <functional>

struct YDKPosition;

class YDKPositionManager : public QObject
{
    Q_OBJECT
public:
    static YDKPositionManager *instance();
    static void release();

    // The cached list of the project's positions, or null when none is loaded. Reloads when
    // force is set or the project differs from the cached one; a failed load for the same
    // project is not retried until force or another project asks for it. The registry owns the
    // list and its records.
    QList<YDKPosition *> *positionList(const QString &projectId, bool force);
    // With a list loaded and a trimmed text that is neither empty nor listed: saves it as a new
    // standalone position (project id: the argument, else the cached one) and appends the record
    // when the service gives it an id.
    void addPosition(const QString &projectId, const QString &text);
    void clearPositions();

    // How the registry reaches the document service: load gives a new list (the registry takes
    // it) or null; create saves one position and gives its id, empty on failure. Both default
    // to failing calls until the service client offers the position-list operations.
    struct Service
    {
        std::function<QList<YDKPosition *> *(const QString &projectId)> load;
        std::function<QString(const QString &projectId, const QString &text)> create;
    };
    void setService(const Service &service) { m_service = service; }

private:
    YDKPositionManager();
    ~YDKPositionManager() override;

    QString m_projectId;
    QList<YDKPosition *> *m_positions = nullptr;
    Service m_service;
};
