// The user centre: the member's data, personal information and the account switch, one page at
// a time beside a navigation list. The main window shows it as a sub-window and leaves it again
// on backFromUserWnd().
#pragma once

#include <QList>
#include <QModelIndex>
#include <QWidget>

#include <memory>

class CZLUserPage;
class YDKAcctWidgetItem;
class YDKChangeAccountPage;
class YDKPersonalInfoPage;
class YDKSubscriberDataPage;
struct CZLUserAccountPageForm;

class CZLUserAccountPage : public QWidget
{
    Q_OBJECT
public:
    // Builds every page and loads each once; opens on the user-data page.
    explicit CZLUserAccountPage(QWidget *parent = nullptr);
    ~CZLUserAccountPage() override;

    int currentRow() const { return m_currentRow; }
    const QList<YDKAcctWidgetItem *> &rows() const { return m_items; }
    const QList<CZLUserPage *> &pages() const { return m_pages; }

signals:
    // The user chose the back row.
    void backFromUserWnd();

public slots:
    // A page row becomes current and its page reloads; the back row leaves the window and
    // keeps the current row for the next showing.
    void doClicked(const QModelIndex &index);
    // The back row's pressed look.
    void doPressed(const QModelIndex &index);

private:
    std::unique_ptr<CZLUserAccountPageForm> ui;
    int m_currentRow = 0;
    QList<YDKAcctWidgetItem *> m_items;
    QList<CZLUserPage *> m_pages;
    YDKSubscriberDataPage *m_subscriberDataPage = nullptr;
    YDKPersonalInfoPage *m_personalInfoPage = nullptr;
    YDKChangeAccountPage *m_changeAccountPage = nullptr;
};
