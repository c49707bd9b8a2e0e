#include "BrowserControl.h"

#include "QAxWidget.h"
#include "ShellOpen.h"

#include <QTextBrowser>
#include <QTextOption>
#include <QVBoxLayout>
#include <QWidget>

const char *const BrowserControl::ClassId = "8856F961-340A-11D0-A96B-00C04FD705A2";

namespace {

// The call's method name folded to lower case and the parameter count its signature names
// (-1 when it names none: a bare name decides by the values it gets).
struct Call
{
    QByteArray name;
    int paramCount = -1;
};

Call parse(const char *signature)
{
    const QByteArray text = QByteArray(signature).simplified();
    const int open = text.indexOf('(');
    Call call;
    call.name = (open < 0 ? text : text.left(open)).trimmed().toLower();
    if (open >= 0) {
        const QByteArray params = text.mid(open + 1, text.lastIndexOf(')') - open - 1).trimmed();
        call.paramCount = params.isEmpty() ? 0 : params.count(',') + 1;
    }
    return call;
}

} // namespace

void BrowserControl::registerControl()
{
    QAxWidget::registerControl(QLatin1String(ClassId), [](QAxWidget *host) { return new BrowserControl(host); });
}

BrowserControl::BrowserControl(QAxWidget *host)
    : m_host(host)
{
}

BrowserControl::~BrowserControl()
{
    delete m_view.data();
}

QVariant BrowserControl::invoke(const char *signature, QVariantList &args)
{
    const Call call = parse(signature);
    const int count = call.paramCount < 0 ? args.size() : call.paramCount;
    if (count > args.size())
        return QVariant();
    if (call.name == "navigate" && count >= 1 && count <= 5) {
        navigate(args.at(0).toString());
        return QVariant();
    }
    if (call.name == "locationurl" && count == 0)
        return m_address;
    if (call.name == "silent" && count == 0)
        return m_silent;
    if (call.name == "silent" && count == 1) {
        setSilent(args.at(0).toBool());
        return QVariant();
    }
    return QVariant();
}

QWidget *BrowserControl::view()
{
    if (!m_view && m_host) {
        m_view = new QWidget;
        auto *box = new QVBoxLayout(m_view);
        box->setContentsMargins(0, 0, 0, 0);
        m_page = new QTextBrowser(m_view);
        m_page->setFrameShape(QFrame::NoFrame);
        // Addresses have no blanks; without this a long one would need a horizontal scroll.
        m_page->setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        m_page->setOpenLinks(false);
        // The link is only ever the current address; it is opened as it was given, not as the
        // link's URL re-encodes it.
        QObject::connect(m_page, &QTextBrowser::anchorClicked, m_page, [this] { openInDesktop(m_address); });
        box->addWidget(m_page);
        showAddress();
    }
    return m_view.data();
}

bool BrowserControl::navigate(const QString &address)
{
    m_address = address;
    m_navigations.append(address);
    return openInDesktop(address);
}

bool BrowserControl::openInDesktop(const QString &address)
{
    m_opened = platform::shellOpen(address);
    showAddress();
    return m_opened;
}

void BrowserControl::showAddress()
{
    if (!m_page)
        return;
    if (m_address.isEmpty()) {
        m_page->clear();
        return;
    }
    const QString state = m_opened ? QStringLiteral("此网页已在系统浏览器中打开：")
                                   : QStringLiteral("系统浏览器未能打开此网页，请点击下面的地址重试：");
    m_page->setHtml(QStringLiteral("<p>%1</p><p><a href=\"#\">%2</a></p>").arg(state, m_address.toHtmlEscaped()));
}

QString BrowserControl::shownText() const
{
    return m_page ? m_page->toPlainText() : QString();
}
