/*
 * Shows one project as a row whose right end depends on the state of its link to an enterprise
 * account. The apply button folds out a panel for the account name; sending it looks up the
 * account's id, takes a clerk name from the member record or a dialog, and reports the result
 * through signalLinkEnterprise. The row does not mark itself pending at that point:
 * setBindPending() does so when called. Asking to end a link goes straight to the service from
 * here. m_bindInfo.operate_type picks the first display, and later changes update it together with
 * the widgets.
 */
#include "YDKLinkProjWidgetItem.h"

#include "YDKDialog.h"
#include "YDKInputZLYNameDlg.h"
#include "YDKMemberWebApi.h"
#include "YDKMessageBox.h"
#include "YDKProjectManager.h"
#include "YDKServerManager.h"
#include "YDKUserSession.h"

#include <QFont>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// The closed height is exactly the header's. Open, header and panel take 61 + 78 = 139, and the
// layout's closing stretch takes the remaining 6.
const int kClosedHeight = 61;
const int kOpenHeight = 145;

const QString kTextApply = QStringLiteral("申请关联");
const QString kTextBindPending = QStringLiteral("申请绑定中...");
const QString kTextLinked = QStringLiteral("已关联");
const QString kTextUnbind = QStringLiteral("申请解绑");
const QString kTextUnbindPending = QStringLiteral("申请解绑中...");

const QString kStyleStateButton
    = QStringLiteral("QPushButton{border: 1px solid #585858; color: #585858; background: transparent;}"
                     "QPushButton:hover{background: #dde8f4;}");
const QString kStyleStateLabel = QStringLiteral("QLabel{color: #585858; background: transparent;}");

QFont pointFont(int points, const QString &family = QString())
{
    QFont font;
    if (!family.isEmpty())
        font.setFamily(family);
    font.setPointSize(points);
    return font;
}

QLabel *infoLabel(const QString &text, QWidget *parent, const char *objectName)
{
    auto *label = new QLabel(text, parent);
    label->setObjectName(QLatin1String(objectName));
    label->setFont(pointFont(12));
    label->setStyleSheet(QStringLiteral("QLabel{color: rgb(118, 118, 118); background: transparent;}"));
    return label;
}

QPushButton *stateButton(const QString &text, QWidget *parent, const char *objectName)
{
    auto *button = new QPushButton(text, parent);
    button->setObjectName(QLatin1String(objectName));
    // For the apply button this flag doubles as the panel state: starting checkable means starting
    // closed.
    button->setCheckable(true);
    button->setFont(pointFont(12));
    button->setFixedSize(100, 30);
    button->setStyleSheet(kStyleStateButton);
    return button;
}

// Made without text; the text is set when a state that uses the label is entered.
QLabel *stateLabel(QWidget *parent, const char *objectName)
{
    auto *label = new QLabel(parent);
    label->setObjectName(QLatin1String(objectName));
    label->setFont(pointFont(12));
    label->setStyleSheet(kStyleStateLabel);
    return label;
}

} // namespace

YDKLinkProjWidgetItem::YDKLinkProjWidgetItem(const QString &projectName, const QString &regionName,
    const QString &disciplineName, const QString &date, const QString &userName, ProjBindInfo bindInfo, int row,
    QWidget *parent)
    : QWidget(parent)
    , m_row(row)
    , m_bindInfo(std::move(bindInfo))
{
    setFixedHeight(kClosedHeight);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(buildHeader(projectName, regionName, disciplineName, date, userName));
    layout->addWidget(buildLinkPanel());
    layout->addStretch();
    // Needs the four state widgets, so it has to follow buildHeader().
    fillStateArea();

    connect(m_sendButton, &QPushButton::clicked, this, &YDKLinkProjWidgetItem::doLinkEnterprise);
    connect(m_cancelButton, &QPushButton::clicked, this, &YDKLinkProjWidgetItem::hideLinkWidget);
    connect(m_applyButton, &QPushButton::clicked, this, &YDKLinkProjWidgetItem::showLinkWidget);
    connect(m_unbindButton, &QPushButton::clicked, this, &YDKLinkProjWidgetItem::doUnBindEnterprise);
}

// Creates the widgets for all states but leaves m_stateArea empty; fillStateArea() then chooses
// which of them go in.
QWidget *YDKLinkProjWidgetItem::buildHeader(const QString &projectName, const QString &regionName,
    const QString &disciplineName, const QString &date, const QString &userName)
{
    auto *header = new QWidget(this);
    header->setObjectName(QStringLiteral("headerWidget"));
    header->setFixedHeight(kClosedHeight);
    auto *line = new QHBoxLayout(header);
    line->setSpacing(10);
    line->setContentsMargins(6, 5, 44, 5);

    auto *icon = new QLabel(header);
    icon->setFixedSize(39, 48);
    icon->setStyleSheet(QStringLiteral("QLabel{image: url(:/res/Images/docIcon.png); background: transparent;}"));
    line->addWidget(icon);

    auto *block = new QWidget(header);
    // The header's 61 less margins of 5 above and below leaves 51, enough for this block and the
    // icon, both 48 high.
    block->setFixedHeight(48);
    auto *texts = new QVBoxLayout(block);
    texts->setContentsMargins(0, 0, 0, 0);
    texts->setSpacing(0);
    m_nameLabel = new QLabel(projectName, block);
    m_nameLabel->setObjectName(QStringLiteral("nameLabel"));
    m_nameLabel->setFont(pointFont(14));
    m_nameLabel->setStyleSheet(QStringLiteral("QLabel{color: #4c74a2; background: transparent;}"));
    texts->addWidget(m_nameLabel);
    auto *details = new QHBoxLayout;
    details->setSpacing(20);
    m_regionLabel = infoLabel(regionName, block, "regionLabel");
    m_disciplineLabel = infoLabel(disciplineName, block, "disciplineLabel");
    m_dateLabel = infoLabel(date, block, "dateLabel");
    m_leaderLabel = infoLabel(QStringLiteral("项目负责人:") + userName, block, "leaderLabel");
    for (QLabel *label : {m_regionLabel, m_disciplineLabel, m_dateLabel, m_leaderLabel})
        details->addWidget(label);
    details->addStretch();
    texts->addLayout(details);
    line->addWidget(block);
    // Takes up the spare width, which keeps the state area at the right end whatever the length of
    // the texts.
    line->addStretch();

    m_stateArea = new QHBoxLayout;
    m_stateArea->setSpacing(50);
    m_applyButton = stateButton(kTextApply, header, "applyButton");
    m_stateLabel = stateLabel(header, "stateLabel");
    m_unbindButton = stateButton(kTextUnbind, header, "unbindButton");
    m_unbindPendingLabel = stateLabel(header, "unbindPendingLabel");
    line->addLayout(m_stateArea);
    return header;
}

QWidget *YDKLinkProjWidgetItem::buildLinkPanel()
{
    m_linkPanel = new QWidget(this);
    m_linkPanel->setObjectName(QStringLiteral("linkPanel"));
    m_linkPanel->setFixedHeight(78);
    auto *panel = new QVBoxLayout(m_linkPanel);
    panel->setContentsMargins(0, 0, 0, 0);
    panel->setSpacing(0);

    m_separator = new QFrame(m_linkPanel);
    m_separator->setObjectName(QStringLiteral("separatorLine"));
    m_separator->setFixedHeight(1);
    m_separator->setStyleSheet(QStringLiteral("QFrame{background: #d3dce8; border: none;}"));
    panel->addWidget(m_separator);
    // Pushes the input line to the bottom: separator 1, input 34 and bottom margin 10 leave a gap
    // of 33 in the 78 of the panel.
    panel->addStretch();

    m_accountLabel = new QLabel(QStringLiteral("输入企业账号:"), m_linkPanel);
    m_accountLabel->setFont(pointFont(12));
    m_accountLabel->setStyleSheet(QStringLiteral("QLabel{color: #4c74a2; background: transparent;}"));
    m_accountEdit = new QLineEdit(m_linkPanel);
    m_accountEdit->setObjectName(QStringLiteral("accountEdit"));
    m_accountEdit->setFixedSize(390, 34);
    m_accountEdit->setStyleSheet(QStringLiteral("QLineEdit{border: 1px solid #c8d3e0; padding-left: 6px;}"
                                                "QLineEdit:hover{border: 1px solid #4c74a2;}"));
    m_sendButton = new QPushButton(QStringLiteral("发送关联"), m_linkPanel);
    m_sendButton->setObjectName(QStringLiteral("sendButton"));
    m_sendButton->setFixedHeight(30);
    m_sendButton->setStyleSheet(QStringLiteral("QPushButton{border: none; padding: 0 14px; background: #4b74a2;"
                                               " color: white;}QPushButton:hover{background: #405e80;}"
                                               "QPushButton:pressed{background: #364f6c;}"));
    m_cancelButton = new QPushButton(QStringLiteral("取消"), m_linkPanel);
    m_cancelButton->setObjectName(QStringLiteral("cancelButton"));
    m_cancelButton->setFixedHeight(30);
    m_cancelButton->setStyleSheet(QStringLiteral("QPushButton{border: none; padding: 0 14px;"
                                                 " background: rgb(113, 155, 203); color: white;}"
                                                 "QPushButton:hover{background: #527cad;}"
                                                 "QPushButton:pressed{background: #364f6c;}"));
    auto *input = new QHBoxLayout;
    input->setSpacing(16);
    input->setContentsMargins(64, 0, 0, 10);
    input->addWidget(m_accountLabel);
    input->addWidget(m_accountEdit);
    input->addWidget(m_sendButton);
    input->addWidget(m_cancelButton);
    input->addStretch();
    panel->addLayout(input);

    m_accountEdit->clear();
    // A child hidden explicitly stays hidden when its parent is shown, so the row appears with its
    // panel closed.
    m_linkPanel->hide();
    return m_linkPanel;
}

// Meant for the first fill only: it neither empties m_stateArea nor shows a widget hidden earlier.
// Later changes are made by setBindPending() and doUnBindEnterprise(), which swap single widgets.
void YDKLinkProjWidgetItem::fillStateArea()
{
    QList<QWidget *> shown;
    // Of these numbers the row itself sets two: 1 once an application is pending and 4 once ending
    // the link has been requested.
    switch (m_bindInfo.operate_type) {
    case 0:
    case 3:
    case 5:
    case 7:
    case 8: shown = {m_applyButton}; break;
    case 1:
        m_stateLabel->setText(kTextBindPending);
        shown = {m_stateLabel};
        break;
    case 2:
    case 6:
        m_stateLabel->setText(kTextLinked);
        shown = {m_stateLabel, m_unbindButton};
        break;
    case 4:
        m_stateLabel->setText(kTextLinked);
        m_unbindPendingLabel->setText(kTextUnbindPending);
        shown = {m_stateLabel, m_unbindPendingLabel};
        break;
    default:
        // A state this program does not know offers nothing to do.
        break;
    }
    // The casts give the list one element type, as it mixes buttons and labels. Its fixed order
    // puts the state label left of the unbind button or its pending label.
    for (QWidget *w : {static_cast<QWidget *>(m_applyButton), static_cast<QWidget *>(m_stateLabel),
             static_cast<QWidget *>(m_unbindButton), static_cast<QWidget *>(m_unbindPendingLabel)}) {
        // Widgets put into the area need no show(), since they appear together with the row. The
        // rest must be hidden, or they would be drawn in the header outside the layout.
        if (shown.contains(w))
            m_stateArea->addWidget(w);
        else
            w->hide();
    }
}

// Expects a row that offers the apply button, and replaces that button with the pending label. The
// link panel is left as it is.
void YDKLinkProjWidgetItem::setBindPending()
{
    m_bindInfo.operate_type = 1;
    // Removing a widget from a layout neither hides nor deletes it, hence the hide(). The label in
    // turn needs show(), because fillStateArea() hid it explicitly.
    m_stateArea->removeWidget(m_applyButton);
    m_applyButton->hide();
    m_stateLabel->setText(kTextBindPending);
    m_stateArea->addWidget(m_stateLabel);
    m_stateLabel->show();
}

// Reads the state back from the apply button, so nothing but setLinkPanelOpen() should change that
// button's checkable flag.
bool YDKLinkProjWidgetItem::isLinkPanelOpen() const
{
    return !m_applyButton->isCheckable();
}

void YDKLinkProjWidgetItem::setLinkPanelOpen(bool open)
{
    setFixedHeight(open ? kOpenHeight : kClosedHeight);
    // Cleared on opening and on closing, so an account typed earlier never shows up again.
    m_accountEdit->clear();
    m_linkPanel->setVisible(open);
    // A checkable button means the panel is closed.
    m_applyButton->setCheckable(!open);
}

// Acts as a toggle and ignores the checked value of the click. The first click finds the button
// checkable and opens the panel; the next finds it not checkable and closes it.
void YDKLinkProjWidgetItem::showLinkWidget(bool)
{
    const bool open = m_applyButton->isCheckable();
    // Emitted before the panel changes, so a directly connected receiver still gets the old answer
    // from isLinkPanelOpen(). hideLinkWidget() emits after the change.
    emit signalShowLinkWidget(m_row, open);
    setLinkPanelOpen(open);
    if (open)
        m_accountEdit->setFocus();
}

void YDKLinkProjWidgetItem::hideLinkWidget()
{
    setLinkPanelOpen(false);
    emit signalShowLinkWidget(m_row, false);
}

void YDKLinkProjWidgetItem::doLinkEnterprise()
{
    const QString account = m_accountEdit->text();
    if (account.isEmpty())
        return;
    // Keeps the text from being edited during the lookup; enabled again before the checks below,
    // so no early return leaves it locked.
    m_accountEdit->setEnabled(false);
    const QString enterpriseId = YDKMemberWebApi::instance()->getMemberID(account);
    m_accountEdit->setEnabled(true);

    YDKUserSession *session = YDKUserSession::current();
    // A copy: a nickname set on it reaches the session only through setMemberInfo() at the end.
    YDKMemberInfo member = *session->memberInfo();
    const QString phone = member.phone;
    // getUserId() throws when nobody is logged in, so nothing is sent in that case.
    if (enterpriseId == session->getUserId()) {
        YDKMessageBox::showInfo(QStringLiteral("项目无法关联自身账号!"), this);
        return;
    }
    // An empty id is taken as a failed lookup.
    if (enterpriseId.isEmpty()) {
        YDKMessageBox::showSmallInfo(QStringLiteral("获取企业账号信息失败!"), this);
        return;
    }
    // With a nickname on record the application goes out at once, without the dialog or any change
    // to the member record.
    if (!member.nickName.isEmpty()) {
        emit signalLinkEnterprise(m_projectId, member.nickName, phone, enterpriseId);
        return;
    }

    QString clerkName;
    // A cancelled or closed dialog ends the attempt without a message; only a confirmed blank name
    // gets one.
    if (!inputClerkName(&clerkName))
        return;
    // Trimming serves the test only: two spaces are refused, while " A " is sent with its spaces.
    if (clerkName.trimmed().isEmpty()) {
        YDKMessageBox::showInfo(QStringLiteral("输入为空！"), this);
        return;
    }
    emit signalLinkEnterprise(m_projectId, clerkName, phone, enterpriseId);
    // The clerk's name becomes the account's nickname, so later applications carry it without
    // asking; the member service's answer changes nothing here.
    member.nickName = clerkName;
    YDKMemberWebApi::instance()->editMember(member, session->getTicket());
    // With the nickname now in the session, the next application takes the short way above.
    session->setMemberInfo(member);
}

// Runs the dialog modally and collects its answer through setInputZLYName(), which leaves it in
// two members. Returns true only if the user confirmed; otherwise the name is empty.
bool YDKLinkProjWidgetItem::inputClerkName(QString *name)
{
    // An answer from an earlier run must never count for this one.
    m_clerkNameAccepted = false;
    m_clerkName.clear();

    // The pointer turns null if the dialog is destroyed while exec() runs, and the delete
    // afterwards then does nothing.
    QPointer<YDKDialog> dialog = new YDKDialog(true, nullptr);
    dialog->setTitle(QStringLiteral("输入"));
    // setParent() without flags would turn the dialog into a plain child widget; passing its own
    // flags plus Qt::Tool keeps it a window.
    dialog->setParent(this, dialog->windowFlags() | Qt::Tool);
    auto *content = new YDKInputZLYNameDlg;
    dialog->setContentWidget(content);
    // One confirm runs both slots in the order connected, close first and then the storing of the
    // answer. exec() returns only after both, so the members are set when they are read below.
    connect(content, &YDKInputZLYNameDlg::confirm, dialog.data(), &QWidget::close);
    connect(content, &YDKInputZLYNameDlg::confirm, this, &YDKLinkProjWidgetItem::setInputZLYName);
    dialog->exec();
    delete dialog.data();

    if (name)
        *name = m_clerkName;
    return m_clerkNameAccepted;
}

void YDKLinkProjWidgetItem::setInputZLYName(bool ok, const QString &name)
{
    m_clerkNameAccepted = ok;
    m_clerkName = ok ? name : QString();
}

void YDKLinkProjWidgetItem::doUnBindEnterprise()
{
    // The button is checkable, so the click has checked it; undone first so that it is not left
    // checked after a failure.
    m_unbindButton->setChecked(false);
    // The service is asked first, and the row changes only on success; after a failure the button
    // stays for another try.
    if (!YDKServerManager::instance()->unbindCompanyProject(m_projectId, m_bindInfo.company_id)) {
        YDKMessageBox::showInfo(QStringLiteral("解绑失败"), this);
        return;
    }
    // The same number makes fillStateArea() show a linked project with its unbinding pending.
    m_bindInfo.operate_type = 4;
    m_unbindPendingLabel->setText(kTextUnbindPending);
    // Only the button is swapped out; the linked label beside it stays, as the link holds while
    // the request is pending.
    m_stateArea->removeWidget(m_unbindButton);
    m_unbindButton->hide();
    m_stateArea->addWidget(m_unbindPendingLabel);
    m_unbindPendingLabel->show();
    // The row works on its own copy of the bind info, so the project manager has to be given the
    // new state.
    YDKProjectManager::instance()->setBindInfo(m_projectId, m_bindInfo);
}
