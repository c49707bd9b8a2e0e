// One material's ledger page in the ledger window: four tool buttons at the left choose the
// page mode of the ledger view beside them.
#pragma once

#include <QDialog>

class QButtonGroup;
class QStackedWidget;
class YDKProject;
class YDKTestAccountView;
class YDKWidget;

class NHLFTestAccount : public QDialog
{
    Q_OBJECT
public:
    NHLFTestAccount(const QString &material, YDKProject *project, QWidget *parent = nullptr);
    ~NHLFTestAccount() override;

    YDKTestAccountView *view() const { return m_view; }
    QString material() const { return m_material; }
    QButtonGroup *buttonGroup() const { return m_group; }

public slots:
    // Page mode id (0 to 3) with the rows of that mode.
    void turnWidget(int id);

private:
    void buildLayout();

    YDKTestAccountView *m_view;
    YDKWidget *m_leftPanel = nullptr;
    QButtonGroup *m_group = nullptr;
    QStackedWidget *m_stack = nullptr;
    QString m_material;
};
