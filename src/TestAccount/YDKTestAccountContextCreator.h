// Fills a summary ("汇总表") or assessment ("评定表") table just made from the project's template
// with the checked entries of a ledger, at the cells the table's "countDis" configuration names.
// The ledger command that makes it owns it and hands it to the workspace for one table.
#pragma once

#include "YDKContextCreator.h"

#include <QPointer>

class YDKProject;
class YDKTestAccountModel;

class YDKTestAccountContextCreator : public YDKContextCreator
{
public:
    YDKTestAccountContextCreator(
        YDKProject *project, const QString &material, const QString &kind, YDKTestAccountModel *model);

    // Registers the pointer type (as "YDKTestAccountContextCreator *") and its conversion to
    // YDKContextCreator *, so the workspace can take it from the request.
    static void registerMetaType();

    // Stores the path and fills the table by kind; another kind writes nothing. Throws
    // YDKException "下标错误" when the table has fewer lines or strength cells than checked
    // entries; what was written stays.
    void create(const QString &filePath, QAxWidget *control) override;
    // One line per checked entry, from the line of the smallest "x" on; a field the line has no
    // cell for is not written.
    void fillSummary(QAxWidget *control);
    // The checked entries' strengths in the strength cells, then the last one's curing and design
    // strength and the earliest and latest making date at their cells.
    void fillAssessment(QAxWidget *control);
    // Row x, column y, on the control's current sheet.
    static void writeCell(QAxWidget *control, int row, int column, const QString &text);

    QString filePath() const { return m_filePath; }
    QString kind() const { return m_kind; }
    QString material() const { return m_material; }

private:
    QList<int> checkedRows() const;
    QString shown(int row, int column) const;

    // The ledger manager may delete the model while the request is under way.
    QPointer<YDKTestAccountModel> m_model;
    QString m_material;
    QString m_kind;
    QString m_filePath;
    YDKProject *m_project;
};

Q_DECLARE_METATYPE(YDKTestAccountContextCreator *)
