// A journey's hands in the test ledger: open it from the project's ribbon, add an entry
// through the entry editor's four steps as a person fills them, check an entry in the ledger's
// table and make a summary table of the checked entries.
#pragma once

#include <QDate>
#include <QString>
#include <QStringList>

class QAbstractItemModel;
class YDKMainWindow;
class YDKTestAccountModel;
class YDKTestAccountTabWidget;
class YDKTestAccountView;

namespace journey {

// What a person types into the entry editor; the choice fields keep what they offer first.
struct LedgerEntryInput
{
    QString part; // 代表部位
    QString specimenNo; // 试件编号
    QString quantity; // 代表数量
    QString strengthValue; // 强度代表值
    QString reportNo; // 报告编号
    QString actualStrength; // 实际抗压强度(MPa)
    QDate makeDate; // 制作日期, picked in its calendar; today's when null
};

// Opens the ledger window with the ribbon's command; null when it does not show.
YDKTestAccountTabWidget *openLedger(YDKMainWindow *window);

// Clicks the tab of the material ("砂浆" or "混凝土"); the view of its page.
YDKTestAccountView *showMaterial(YDKTestAccountTabWidget *ledger, const QString &material);

// Clicks the tool button of the view's ledger page with that name ("全部信息", "取样信息",
// "送检中", "送检完成"); false when the view did not change to that mode.
bool choosePageMode(YDKTestAccountView *view, const QString &toolName);

// Creates an entry in the current tab: the empty ledger's button or the view's "新建台账",
// then the making date picked in its calendar, the editor's steps through its step buttons ("送养护", "养护完成",
// "送检完成"), the typed texts, and "确定". Returns what went wrong, or an empty text.
QString addLedgerEntry(YDKTestAccountTabWidget *ledger, const LedgerEntryInput &entry);

// The row of the ledger whose specimen number is that text, or -1.
int ledgerRow(const QAbstractItemModel *ledger, const QString &specimenNo);

// Clicks the check box of the row, as a person marks it for a summary.
bool checkLedgerRow(YDKTestAccountView *view, int row);

// The summary command: the preview named `name` and accepted. Returns what went wrong, or an
// empty text.
QString makeLedgerSummary(YDKTestAccountView *view, const QString &name);

} // namespace journey
