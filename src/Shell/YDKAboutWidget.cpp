/*
 * Builds a fixed-size frameless dialog with labels at set positions over a background picture, and
 * makes it draggable by filtering its own mouse events. The close button goes through close(),
 * which also deletes the dialog. The web link ends in the static openMakerSite(), which works
 * without a dialog and writes a usage record on both sides of opening the site.
 */
#include "YDKAboutWidget.h"

#include "ShellOpen.h"
#include "YDKClickLabel.h"
#include "YDKConstants.h"
#include "YDKPublicUserDataLogUtils.h"
#include "YDKResources.h"
#include "YDKUserSession.h"

#include <QBoxLayout>
#include <QDateTime>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QUrl>

namespace {

const QString kAboutRecord = QStringLiteral("关于");

} // namespace

YDKAboutWidget::YDKAboutWidget(QWidget *parent)
    : QDialog(parent)
{
    ensureYDKResources();
    setFixedSize(400, 461);
    setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
    // Since close() deletes the dialog, it must be created with new and not be used after closing.
    setAttribute(Qt::WA_DeleteOnClose);
    setStyleSheet(QStringLiteral("QDialog{background-image: url(://res/Images/aboutBack.bmp)}"));

    m_closeButton = new QPushButton(this);
    m_closeButton->setFixedSize(30, 25);
    m_closeButton->setStyleSheet(
        QStringLiteral("QPushButton{border-image: url(://res/Images/aboutClose.bmp)}"
                       "QPushButton:hover{border-image: url(://res/Images/aboutClose_hover.bmp)}"));
    auto *topLine = new QHBoxLayout;
    topLine->setContentsMargins(0, 0, 0, 0);
    topLine->addStretch();
    topLine->addWidget(m_closeButton);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 1, 0);
    column->addLayout(topLine);
    column->addStretch();
    connect(m_closeButton, &QPushButton::clicked, this, &QDialog::close);

    const QFont font(QStringLiteral("Verdana"), 10);
    m_versionLabel = new QLabel(kProgramVersion, this);
    m_versionLabel->setFont(font);
    m_versionLabel->setStyleSheet(QStringLiteral("color: #b7c5d4"));
    m_versionLabel->setGeometry(190, 298, 150, 20);

    m_webLink = new YDKClickLabel(this);
    // Shows just the host name, while openMakerSite() opens the full address.
    m_webLink->setText(QUrl(serviceBaseUrl(YDKService::MakerSite)).host());
    m_webLink->setFont(font);
    m_webLink->setStyleSheet(QStringLiteral("color: #2e9bdc"));
    m_webLink->setGeometry(190, 328, 150, 20);
    connect(m_webLink, &YDKClickLabel::clicked, this, &YDKAboutWidget::aboutWeb);

    // The dialog filters itself, so eventFilter() sees its events before its own handlers do.
    installEventFilter(this);
}

void YDKAboutWidget::aboutWeb()
{
    openMakerSite();
}

void YDKAboutWidget::openMakerSite()
{
    // Read once, so both records carry the same user name.
    const QString user = YDKUserSession::current()->getUserName();
    YDKPublicUserDataLogUtils::writeRecord(user, kAboutRecord);
    platform::shellOpen(serviceBaseUrl(YDKService::MakerSite));
    YDKPublicUserDataLogUtils::writeRecord(user, kAboutRecord, QDateTime::currentDateTime().toString(Qt::TextDate));
}

bool YDKAboutWidget::eventFilter(QObject *watched, QEvent *event)
{
    switch (event->type()) {
    case QEvent::MouseButtonPress:
        m_pressed = true;
        m_pressPos = static_cast<QMouseEvent *>(event)->pos();
        break;
    case QEvent::MouseButtonRelease: m_pressed = false; break;
    case QEvent::MouseMove:
        // Positions are relative to the window. Pressed at (50,40) and moved to (60,45), a window
        // at (100,100) goes to (110,105); the cursor is then at (50,40) again, so m_pressPos needs
        // no update.
        if (m_pressed)
            move(pos() + (static_cast<QMouseEvent *>(event)->pos() - m_pressPos));
        break;
    default: break;
    }
    // The event is not swallowed here: the base class decides, so normal handling goes on after
    // the drag bookkeeping.
    return QDialog::eventFilter(watched, event);
}
