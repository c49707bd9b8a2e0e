/*
 * Shows web pages in docks on the right side of the main window, one dock for the feedback forum
 * and one for the standards pages. Each public slot checks the browser version, builds an address
 * and passes it with a DockKind to showDock, which reuses a living browser and dock or makes both.
 * The guarded pointers to docks and browsers are the shared state; they turn null when Qt deletes
 * the object, and showDock then builds the pair again. New docks are registered with the main
 * window, so that several wrappers can clear the side for one another.
 */
#include "YDKMainMenuWrapper.h"

#include "LumoObserver.h"
#include "LumoTopics.h"
#include "QAxWidget.h"
#include "Registry.h"
#include "YDKConstants.h"
#include "YDKMainWindow.h"
#include "YDKPublicUserDataLogUtils.h"
#include "YDKUserSession.h"
#include "YDKWebEncoding.h"

#include <QDockWidget>
#include <QMainWindow>
#include <QMessageBox>

namespace {

const QString kBrowserClassId = QStringLiteral("{8856F961-340A-11D0-A96B-00C04FD705A2}");
const QString kFeedbackTitle = QStringLiteral("问题反馈");
const QString kStandardTitle = QStringLiteral("查看规范");
// The forum's own page for a new thread in the feedback board, already encoded for the query.
const QString kFeedbackReferer = QStringLiteral("forum.php%3fmod%3dpost%26action%3dnewthread%26fid%3d40");
constexpr int kMinimumBrowserVersion = 7;

// The "Version" value of a machine key as text; "false" when missing, as the settings reader
// gives its default.
QString browserVersion(const char *key)
{
    platform::RegistryValue value;
    if (platform::registryQueryValue(platform::RegistryRoot::LocalMachine, key, "Version", &value)
        != platform::REG_SUCCESS)
        return QStringLiteral("false");
    // A number is returned as decimal text, for example 8 as "8", so the caller has one form to
    // examine.
    if (value.type == platform::RegistryType::Dword)
        return QString::number(value.dword);
    return QString::fromStdString(value.string);
}

} // namespace

// What sets the two docks apart.
struct YDKMainMenuWrapper::DockKind
{
    QString title;
    int width;
    bool silent;
    // Pointers to members let one showDock work on either pair: this->*kind.browser is the
    // feedback or the standards browser, depending on the kind.
    QPointer<QAxWidget> YDKMainMenuWrapper::*browser;
    QPointer<QDockWidget> YDKMainMenuWrapper::*dock;
    QPointer<QDockWidget> YDKMainMenuWrapper::*otherDock;
    bool followedByProjectTree;
};

YDKMainMenuWrapper::YDKMainMenuWrapper(QMainWindow *mainWindow)
    : m_mainWindow(mainWindow)
{
}

YDKMainMenuWrapper::~YDKMainMenuWrapper()
{
    // A dock deletes the browser it holds; a browser no dock holds goes on its own.
    for (QDockWidget *dock : {m_feedbackDock.data(), m_standardDock.data()})
        delete dock;
    // This list is built after the docks are gone. A browser deleted along with its dock already
    // reads as null here, and deleting null does nothing, so no browser is deleted twice.
    for (QAxWidget *browser : {m_feedbackBrowser.data(), m_standardBrowser.data()})
        delete browser;
}

QDockWidget *YDKMainMenuWrapper::feedbackDock() const
{
    return m_feedbackDock;
}

QAxWidget *YDKMainMenuWrapper::feedbackBrowser() const
{
    return m_feedbackBrowser;
}

QDockWidget *YDKMainMenuWrapper::standardDock() const
{
    return m_standardDock;
}

QAxWidget *YDKMainMenuWrapper::standardBrowser() const
{
    return m_standardBrowser;
}

bool YDKMainMenuWrapper::checkIEVersion()
{
    QString version = browserVersion("SOFTWARE\\Microsoft\\Internet Explorer");
    // The Wow6432Node key, the 32-bit view of the registry on 64-bit Windows, is read only when
    // the first key gives no version.
    if (version == QLatin1String("false")) {
        version = browserVersion("SOFTWARE\\Wow6432Node\\Microsoft\\Internet Explorer");
        if (version == QLatin1String("false"))
            return false;
    }
    // Only the first digit counts: "11.0" reads as 1.
    const int major = !version.isEmpty() && version.at(0).isDigit() ? version.at(0).digitValue() : 0;
    return major >= kMinimumBrowserVersion;
}

// removeDockWidget hides the dock and takes it out of the layout but leaves it alive and
// registered, so showDock can add it again later. With a main window of another type nothing
// happens.
void YDKMainMenuWrapper::removeDocks()
{
    auto *window = qobject_cast<YDKMainWindow *>(m_mainWindow);
    if (!window)
        return;
    for (QDockWidget *dock : window->dockPanels())
        window->removeDockWidget(dock);
}

QString YDKMainMenuWrapper::feedbackAddress(const QString &ticket)
{
    // The ticket is encoded, so one holding "+" or "&" reaches the forum whole.
    return serviceBaseUrl(YDKService::Forum) + QStringLiteral("/go.php?token=") + encodeQueryValue(ticket)
        + QStringLiteral("&referer=") + kFeedbackReferer;
}

QString YDKMainMenuWrapper::standardAddress(QString &page)
{
    // Changes the caller's string as well: " 河北省/A-1.html " becomes "河北/A_1.html". An empty page
    // gives the address of the resources folder itself.
    page.replace(QLatin1Char('-'), QLatin1Char('_'));
    page.remove(QStringLiteral("省"));
    page = page.trimmed();
    return serviceBaseUrl(YDKService::Document) + QStringLiteral("/resources/") + page;
}

// The use is recorded before the version check, so a click that opens nothing is counted too. The
// address is built anew on each click and carries the ticket of the current session.
void YDKMainMenuWrapper::onFeedbackIssues()
{
    YDKPublicUserDataLogUtils::writeRecord(YDKUserSession::current()->getUserName(), kFeedbackTitle);
    if (!checkIEVersion())
        return;
    static const DockKind kind {kFeedbackTitle, 320, true, &YDKMainMenuWrapper::m_feedbackBrowser,
        &YDKMainMenuWrapper::m_feedbackDock, &YDKMainMenuWrapper::m_standardDock, false};
    showDock(kind, feedbackAddress(YDKUserSession::current()->getTicket()));
}

void YDKMainMenuWrapper::onStandardShow(QString &page)
{
    if (!checkIEVersion()) {
        QMessageBox::information(
            nullptr, QStringLiteral("提示"), QStringLiteral("IE版本过低，请升级！"), QMessageBox::Ok);
        return;
    }
    static const DockKind kind {kStandardTitle, 540, false, &YDKMainMenuWrapper::m_standardBrowser,
        &YDKMainMenuWrapper::m_standardDock, &YDKMainMenuWrapper::m_feedbackDock, true};
    showDock(kind, standardAddress(page));
    // A dock that was already visible emits no visibilityChanged, so the request to hide the
    // project tree is also published directly.
    setprojTreeHide(true);
}

// Also receives the standards dock's visibility as its argument: a visible dock (true) hides the
// tree, and closing the dock (false) brings it back.
void YDKMainMenuWrapper::setprojTreeHide(bool hide)
{
    publishTopicValue(LumoTopics::ProjWidgetLeftHide, hide);
}

void YDKMainMenuWrapper::showDock(const DockKind &kind, const QString &address)
{
    // Looks only at the other dock of this same wrapper; docks of other wrappers are dealt with by
    // removeDocks.
    auto hideOther = [&] {
        if (QDockWidget *other = this->*kind.otherDock; other && other->isVisible())
            other->hide();
    };
    hideOther();
    QPointer<QAxWidget> &browser = this->*kind.browser;
    QPointer<QDockWidget> &dock = this->*kind.dock;
    // Both must still exist for reuse. If either is gone, the code below deletes the remaining one
    // and builds a new pair.
    if (browser && dock) {
        browser->dynamicCall("Navigate(const QString&)", address);
        dock->setWidget(browser);
        // A dock that another wrapper's new dock took out of the window goes back to its side.
        if (m_mainWindow->dockWidgetArea(dock) == Qt::NoDockWidgetArea)
            m_mainWindow->addDockWidget(Qt::RightDockWidgetArea, dock);
        dock->show();
        return;
    }

    // The dock goes first, since it deletes the browser it holds; the guarded pointer is then null
    // and the second delete does nothing.
    delete dock;
    delete browser;
    browser = new QAxWidget;
    // The control has to be loaded before dynamicCall can reach its methods.
    browser->setControl(kBrowserClassId);
    browser->dynamicCall("Navigate(const QString&)", address);
    // Page errors must raise no dialog boxes over the feedback forum.
    if (kind.silent)
        browser->dynamicCall("Silent", true);

    dock = new QDockWidget(kind.title, m_mainWindow);
    dock->setAllowedAreas(Qt::RightDockWidgetArea);
    // Closable but neither movable nor floating. Closing only hides the dock, so the next request
    // finds it and takes the short path above.
    dock->setFeatures(QDockWidget::DockWidgetClosable);
    dock->setWidget(browser);
    // Connected before the dock is first shown, so that this first show already reaches the
    // project tree.
    if (kind.followedByProjectTree)
        connect(dock, &QDockWidget::visibilityChanged, this, &YDKMainMenuWrapper::setprojTreeHide);

    // Must come before the new dock is registered, or the new dock would be taken out together
    // with the old ones.
    removeDocks();
    m_mainWindow->addDockWidget(Qt::RightDockWidgetArea, dock);
    if (auto *window = qobject_cast<YDKMainWindow *>(m_mainWindow))
        window->addDockPanel(dock);
    dock->setFixedWidth(kind.width);
    hideOther();
    dock->show();
}
