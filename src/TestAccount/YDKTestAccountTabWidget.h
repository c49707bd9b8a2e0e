// The test-ledger window of the open project: a header with the back button and the counts of
// the current tab, then a mortar tab and a concrete tab, each showing its ledger page, or a hint
// while the material has no entry. The main window shows it as a sub-window.
#pragma once

#include <QDialog>
#include <QVariantList>

class QLabel;
class QPushButton;
class QTabWidget;
class NHLFTestAccount;
class YDKProject;
class YDKTestAccountEmptyAttontionWidget;

class YDKTestAccountTabWidget : public QDialog
{
    Q_OBJECT
public:
    // Lives inside mainWindow as a child widget.
    YDKTestAccountTabWidget(YDKProject *project, QWidget *mainWindow);
    ~YDKTestAccountTabWidget() override;

    // Lets the main window, which sits below the ledger, make this window for its open project.
    static void registerWithMainWindow();

    QString projectId() const { return m_projectId; }
    QTabWidget *tabWidget() const { return m_tabWidget; }
    QLabel *countsLabel() const { return m_countsLabel; }
    QPushButton *backButton() const { return m_backButton; }
    NHLFTestAccount *mortarPage() const { return m_mortarPage; }
    NHLFTestAccount *concretePage() const { return m_concretePage; }
    YDKTestAccountEmptyAttontionWidget *mortarHint() const { return m_mortarHint; }
    YDKTestAccountEmptyAttontionWidget *concreteHint() const { return m_concreteHint; }

public slots:
    // Asks the main window for the project window.
    void toMainWindow();
    // The entry editor for a new entry of the current tab's material.
    void doCreatTestAccont();
    // Page or hint and the counts line of the tab (0 mortar, 1 concrete) after its ledger.
    void tabWidgetCurrentChanged(int index);
    // "TestAccount/UpdateData": recounts the current tab.
    void tabWidgetCurrentChangedEx(const QVariantList &values);

private:
    QWidget *buildHeader();
    QWidget *tabPage(NHLFTestAccount *page, YDKTestAccountEmptyAttontionWidget *hint);

    QString m_projectId;
    QTabWidget *m_tabWidget = nullptr;
    QLabel *m_countsLabel = nullptr;
    QPushButton *m_backButton = nullptr;
    QWidget *m_header = nullptr;
    YDKTestAccountEmptyAttontionWidget *m_mortarHint = nullptr;
    YDKTestAccountEmptyAttontionWidget *m_concreteHint = nullptr;
    NHLFTestAccount *m_concretePage = nullptr;
    NHLFTestAccount *m_mortarPage = nullptr;
};
