// The form of a project's common positions: the floor, pipeline and element positions the
// document service holds for the project.
#pragma once

#include "YDKWidget.h"

class QListWidget;

class YDKSiteSettingFrm : public YDKWidget
{
    Q_OBJECT
public:
    explicit YDKSiteSettingFrm(QWidget *parent = nullptr);

    void setProjectId(const QString &projectId) { m_projectId = projectId; }
    // Reads the three kinds of positions of the project and shows them.
    void initPositions();

    QListWidget *positionList(int kind) const { return m_lists[kind]; }

signals:
    void closeWidget();
    // The positions were saved; position choosers reload.
    void updateChoseCombo();
    void updateDialogHeight(int delta, int direction);

private:
    QString m_projectId;
    QListWidget *m_lists[3];
};
