// The chooser of a division, sub-division and sub-item: the divisions and sub-divisions of a
// project's division tree on the left, the clicked sub-division's sub-items as checkable buttons
// on the right. OK reports the three choices.
#pragma once

#include <QHash>
#include <QStringList>
#include <QWidget>

class QAbstractButton;
class QButtonGroup;
class QModelIndex;
class QStandardItemModel;
class QTreeView;
class QVBoxLayout;

class YDKSelecteSubItemWidget : public QWidget
{
    Q_OBJECT
public:
    explicit YDKSelecteSubItemWidget(QWidget *parent = nullptr);

    // Reads the division-tree file; a file that cannot be read or is empty leaves the tree empty.
    void loadDivisionTree(const QString &filePath);

    QTreeView *treeView() const { return m_treeView; }
    QStandardItemModel *model() const { return m_model; }
    QWidget *breakdownPanel() const { return m_panel; }
    QButtonGroup *buttonGroup() const { return m_buttonGroup; }
    QString division() const { return m_division; }
    QString subDivision() const { return m_subDivision; }
    QString subItem() const { return m_subItem; }

signals:
    void signalBreakDown(const QString &division, const QString &subDivision, const QString &subItem);
    void closeWidget();

public slots:
    void initWidget();
    void doItemClicked(const QModelIndex &index);
    // Appends the sub-item names of the sub-division id to names; an unknown id adds nothing.
    void breakdownItem(const QString &id, QStringList &names);
    // Replaces the sub-item buttons by one per name; no names leave the panel empty.
    void initBreakDownWidget(const QStringList &names);
    void doSelectedBreakDown(QAbstractButton *button);
    void doCloseWidget();
    void doOkBtnClicked();

private:
    QTreeView *m_treeView = nullptr;
    QStandardItemModel *m_model = nullptr;
    QWidget *m_panel = nullptr;
    QHash<QString, QString> m_subItems;
    QButtonGroup *m_buttonGroup = nullptr;
    QVBoxLayout *m_panelLayout = nullptr;
    QString m_division;
    QString m_subDivision;
    QString m_subItem;
};
