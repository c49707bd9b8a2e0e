// The process-wide registry of one project's positions (部位): the records the document service
// lists for the project (standalone positions and the positions of project works), new
// standalone positions the user types, and the changes the work operations report after the
// service confirmed them. GUI thread only.
#pragma once

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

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
    void clearPositions();

    // With a list loaded and a trimmed text that is neither empty nor listed: saves it as a new
    // standalone position (project id: the argument, else the cached one) and appends the record
    // when the service gives it an id.
    void addPosition(const QString &projectId, const QString &text);
    // The work operations report confirmed changes here; each does nothing without a list.
    void addWorkPosition(const QString &projectId, const QString &id, const QString &text, bool isWork);
    void renamePosition(const QString &id, const QString &text);
    void removePosition(const QString &id);

    // Exact, case-sensitive lookups; all answer false or 0 without a list.
    bool hasPosition(const QString &text) const;
    bool hasPositionId(const QString &id) const;
    // A standalone position (not a work) carries the text.
    bool isRemovable(const QString &text) const;
    int positionCount(const QString &text) const;
    // Deletes the first standalone position with the text on the service; true when the
    // service confirmed it (the record is then gone from the list).
    bool deletePosition(const QString &text);

private:
    YDKPositionManager();
    ~YDKPositionManager() override;

    YDKPosition *findById(const QString &id) const;

    QString m_projectId;
    QList<YDKPosition *> *m_positions = nullptr;
};

// Appends the project's position names that out does not hold yet (one empty name when the
// position registry has no list for the project).
void distinctLookupValues(const QString &projectId, QStringList &out);
