/*
 * Turns through numbered pictures: a timeout or a click on a dot ends in showPicture(), which
 * records the number and restyles the dots. Decoding waits for the first paint; from then on
 * m_decoded is no longer 0 and each change decodes at once. Pictures count from 1, while m_dots is
 * indexed from 0.
 */
#include "YDKStartupWidget.h"

#include "YDKResources.h"

#include <QHBoxLayout>
#include <QImageReader>
#include <QLabel>
#include <QPushButton>
#include <QSpacerItem>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// Sets the number of dots and the highest picture number alike, so a larger value needs a resource
// file for each added number.
constexpr int kPictures = 4;
constexpr int kSwitchMs = 15000;

QString pictureResource(int picture)
{
    return QStringLiteral(":/res/Images/startupwidget/%1.png").arg(picture);
}

QString dotStyle(bool selected)
{
    return QStringLiteral("QPushButton{border: 0px;width:16;height:16;border-image: url(:/res/Images/startupwidget/")
        + (selected ? QStringLiteral("选中") : QStringLiteral("未选中")) + QStringLiteral(".png)}");
}

} // namespace

YDKStartupWidget::YDKStartupWidget(YDKExcelWidget *)
    : QWidget(nullptr)
    , m_picture(new QLabel(this))
    , m_timer(new QTimer(this))
{
    // Comes before the first use of a ":/res" path, which is the size read for m_picture below.
    ensureYDKResources();
    auto *layout = new QVBoxLayout(this);
    layout->addItem(new QSpacerItem(40, 40, QSizePolicy::Minimum, QSizePolicy::Expanding));
    auto *pictureRow = new QHBoxLayout;
    m_picture->setAlignment(Qt::AlignHCenter);
    // The pictures are decoded when the page is painted; their place is kept from the start.
    m_picture->setMinimumSize(QImageReader(pictureResource(1)).size());
    pictureRow->addWidget(m_picture);
    layout->addLayout(pictureRow);
    auto *dotRow = new QHBoxLayout;
    dotRow->addStretch();
    for (int i = 0; i < kPictures; ++i) {
        auto *dot = new QPushButton(this);
        connect(dot, &QPushButton::clicked, this, &YDKStartupWidget::clickSwitchImg);
        dotRow->addWidget(dot);
        m_dots.append(dot);
    }
    dotRow->addStretch();
    layout->addLayout(dotRow);
    layout->addItem(new QSpacerItem(40, 40, QSizePolicy::Minimum, QSizePolicy::Expanding));
    setAttribute(Qt::WA_MouseTracking);
    setAutoFillBackground(true);
    // Needs the dots in place, since it styles them; m_decoded is still 0, so nothing is decoded
    // here.
    showPicture(1);
    m_timer->setInterval(kSwitchMs);
    connect(m_timer, &QTimer::timeout, this, &YDKStartupWidget::autoSwitchImg);
    m_timer->start();
}

YDKStartupWidget::~YDKStartupWidget() = default;

void YDKStartupWidget::showPicture(int picture)
{
    m_current = picture;
    // A page not painted yet (behind the backstage at start-up) decodes its picture when it is.
    if (m_decoded)
        decodePicture();
    for (int i = 0; i < m_dots.size(); ++i)
        m_dots[i]->setStyleSheet(dotStyle(i + 1 == picture));
}

void YDKStartupWidget::decodePicture()
{
    // Every paint comes through here: without this test each one would decode again, and
    // setPixmap() would ask for yet another paint.
    if (m_decoded == m_current)
        return;
    m_decoded = m_current;
    m_picture->setPixmap(QPixmap(pictureResource(m_current)));
}

void YDKStartupWidget::paintEvent(QPaintEvent *event)
{
    decodePicture();
    QWidget::paintEvent(event);
}

void YDKStartupWidget::autoSwitchImg()
{
    // Wraps round without a special case: 3 gives 3 % 4 + 1 = 4, and 4 gives 4 % 4 + 1 = 1.
    showPicture(m_current % kPictures + 1);
}

void YDKStartupWidget::clickSwitchImg()
{
    // The timer runs on: the next automatic change comes at its next timeout.
    const int i = m_dots.indexOf(qobject_cast<QPushButton *>(sender()));
    // A call that does not come from a dot finds no index (-1) and changes nothing.
    if (i >= 0)
        showPicture(i + 1);
}
