// The cell editors of the contacts editor's table: a chooser of unit types, of the unit names
// the project's details know for the row's type, of the default flag and of the type's roles;
// a line edit for the free texts.
#pragma once

#include <QStyledItemDelegate>

class YDKProject;

class YDKContactTableItemDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    // The project is not owned; it supplies the unit names of column 1.
    explicit YDKContactTableItemDelegate(YDKProject *project, QObject *parent = nullptr);

    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    void setEditorData(QWidget *editor, const QModelIndex &index) const override;
    void setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const override;
    void updateEditorGeometry(
        QWidget *editor, const QStyleOptionViewItem &option, const QModelIndex &index) const override;

private:
    YDKProject *m_project;
};
