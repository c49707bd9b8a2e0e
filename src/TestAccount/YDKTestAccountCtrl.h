// The commands of one ledger view: adding and editing entries through the entry editor, and
// making summary and assessment tables of the checked entries from the project's templates for
// the view's material. The view owns it, passes it its model and later sets the project and the
// material.
#pragma once

#include <QPointer>
#include <QWidget>

#include <functional>

class YDKProject;
class YDKTestAccountPreview;
class YDKTestAccountModel;
class YDKTestAccountView;

class YDKTestAccountCtrl : public QWidget
{
    Q_OBJECT
public:
    YDKTestAccountCtrl(YDKTestAccountView *view, YDKTestAccountModel *model, QWidget *parent = nullptr);

    YDKProject *project() const { return m_project; }
    void setProject(YDKProject *project) { m_project = project; }
    QString material() const { return m_material; }
    void setMaterial(const QString &material) { m_material = material; }

    // The editor dialog's title for an existing entry, after the view's page mode.
    QString editTitle() const;
    // kind "汇总表" or "评定表": the node name of the project's template table of that kind for
    // the material. Throws YDKException "当前地区暂时无法使用此功能" when there is none.
    QString templateKey(const QString &kind) const;
    // The node name of a project-tree item carrying the search tag (any case); empty for none.
    QString templateNameOf(const QString &searchTag) const;

public slots:
    // Runs the entry editor in a modal dialog for the row (null: a new entry). Does nothing once
    // the manager released the model.
    void onAdd(QModelIndex *index);
    void onAdd();
    // Preview the checked entries; once the user named the table, ask the workspace (through the
    // observer list) to make it from the template and fill it. Throws YDKException
    // "当前地区暂时无法使用此功能" without the template, and "下标错误" when the template has
    // room for fewer entries than are checked.
    void onCount();
    // The same for an assessment, whose entries must share curing and design strength.
    void onAssess();
    void onExport();
    // Edits the row, unless it is the title row.
    void rowDoubleClicked(const QModelIndex &index);

private:
    // Places the preview under "countTest" and adds the checked rows; the number of checked rows,
    // or -1 as soon as admit refuses one.
    int previewChecked(YDKTestAccountPreview &preview, const std::function<bool(int row)> &admit);
    void requestTable(YDKTestAccountPreview &preview, int counted, const QString &kind, const QString &noneChecked);
    bool isChecked(int row) const;

    YDKTestAccountView *m_view;
    QPointer<YDKTestAccountModel> m_model;
    YDKProject *m_project = nullptr;
    QString m_material;
};
