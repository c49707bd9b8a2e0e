// The table of one material's ledger with its page modes. For now it carries what the entry
// editor reads: the open project and the current page mode (0 to 3).
#pragma once

#include <QWidget>

class YDKProject;

class YDKTestAccountView : public QWidget
{
    Q_OBJECT
public:
    YDKTestAccountView(YDKProject *project, const QString &material, QWidget *parent = nullptr);

    YDKProject *project() const { return m_project; }
    void setProject(YDKProject *project) { m_project = project; }
    QString material() const { return m_material; }

    int pageMode() const { return m_pageMode; }
    void setPage(int mode) { m_pageMode = mode; }

private:
    YDKProject *m_project;
    QString m_material;
    int m_pageMode = 0;
};
