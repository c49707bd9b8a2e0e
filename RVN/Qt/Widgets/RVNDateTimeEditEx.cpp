#include "RVNDateTimeEditEx.h"

#include "RVNCalendarWidget.h"
#include "RVNShadow.h"
#include "RVNWidgetStyle.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMessageBox>
#include <QPainter>
#include <QScreen>
#include <QStyleOptionComboBox>
#include <QStyleOptionSpinBox>

static void initCalendarResources()
{
    Q_INIT_RESOURCE(rvncalendar);
}

namespace {
const QString styleSheetPath = QStringLiteral(":/qsses/RVNDateTimeEditEx.qss");
}

RVNDateTimeEditEx::RVNDateTimeEditEx(const QDateTime &dateTime, QWidget *parent)
    : RVNDateTimeEdit(dateTime, parent)
{
    initCalendarResources();
    QDateTime value = dateTime;
    if (!value.isValid()) {
        value = QDateTime::currentDateTime();
    } else if (value < minimumDateTime()) {
        showHint(tr("The selecting dateTime is before the minimum date"));
        value = QDateTime::currentDateTime();
    } else if (value > maximumDateTime()) {
        showHint(tr("The selecting dateTime is after the maximum date"));
        value = QDateTime::currentDateTime();
    }
    setDateTime(value);
    m_initialDateTime = value;
    setObjectName(QStringLiteral("RVNDateTimeEditEx"));
    setProperty("RVNHasPopup", false);
    applyStyleSheet();

    auto *shadow = new RVNShadow(this);
    shadow->attach();
}

RVNDateTimeEditEx::~RVNDateTimeEditEx() = default;

void RVNDateTimeEditEx::showHint(const QString &text)
{
    QMessageBox::information(this, tr("HINT"), text, QMessageBox::Ok);
}

void RVNDateTimeEditEx::applyStyleSheet()
{
    loadStyleSheet(this, styleSheetPath);
}

void RVNDateTimeEditEx::setHasPopup(bool on)
{
    m_popupRequested = on;
    setProperty("RVNHasPopup", on);
    if (on) {
        m_popupMode = 1;
        initCalendarPopup();
        m_popup->setFocus();
    }
    applyStyleSheet();
}

void RVNDateTimeEditEx::setHasBorder(bool on)
{
    m_hasBorder = on;
    if (!on)
        setProperty("RVNBorderStyle", QStringLiteral("noBorder"));
    applyStyleSheet();
}

void RVNDateTimeEditEx::initCalendarPopup()
{
    if (!m_popup) {
        m_popup = new RVNCalendarWidget(m_initialDateTime, this);
        m_popup->setWindowFlags(Qt::Popup);
    }
    // Unique: a second switch to pop-up mode must not deliver every date twice.
    connect(m_popup, &RVNCalendarWidget::clicked, this, &RVNDateTimeEditEx::selectDate, Qt::UniqueConnection);
    connect(m_popup, &RVNCalendarWidget::activated, this, &RVNDateTimeEditEx::selectDate, Qt::UniqueConnection);
    connect(m_popup, &RVNCalendarWidget::passDateToEdit, this, &QDateTimeEdit::setDate, Qt::UniqueConnection);
    connect(this, &QDateTimeEdit::dateTimeChanged, m_popup, &RVNCalendarWidget::dateTimeChanged, Qt::UniqueConnection);
    applyStyleSheet();
}

QRect RVNDateTimeEditEx::dropDownRect() const
{
    QStyleOptionComboBox opt;
    opt.initFrom(this);
    opt.editable = true;
    return style()->subControlRect(QStyle::CC_ComboBox, &opt, QStyle::SC_ComboBoxArrow, this);
}

void RVNDateTimeEditEx::positionCalendarPopup()
{
    const bool rtl = isRightToLeft();
    QPoint pos = mapToGlobal(rtl ? rect().bottomRight() : rect().bottomLeft());
    QPoint upper = mapToGlobal(rtl ? rect().topRight() : rect().topLeft());
    // The pop-up's own fixed size: its size hint is worked out from font metrics and can be
    // smaller, which would leave part of the pop-up off screen near the edges.
    const QSize size = m_popup->size();
    QScreen *screen = QGuiApplication::screenAt(pos);
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    const QRect area = screen->availableGeometry();

    if (rtl) {
        pos.setX(pos.x() - size.width());
        upper.setX(upper.x() - size.width());
        if (pos.x() < area.left())
            pos.setX(area.left());
        else if (pos.x() + size.width() > area.right())
            pos.setX(qMax(pos.x() - size.width(), area.right() - size.width()));
    } else {
        if (pos.x() + size.width() > area.right())
            pos.setX(area.right() - size.width());
        pos.setX(qMax(pos.x(), area.left()));
    }
    if (pos.y() + size.height() > area.bottom())
        pos.setY(upper.y() - size.height());
    if (pos.y() < area.top())
        pos.setY(area.top());
    if (pos.y() + size.height() > area.bottom())
        pos.setY(area.bottom() - size.height());
    m_popup->move(pos);
}

void RVNDateTimeEditEx::showCalendarPopup()
{
    if (!m_popup->isVisible())
        m_popup->show();
}

void RVNDateTimeEditEx::mousePressEvent(QMouseEvent *event)
{
    if (!m_popupRequested || m_popupMode != 1 || !style()) {
        RVNDateTimeEdit::mousePressEvent(event);
        return;
    }
    const QRect dropDown = dropDownRect();
    event->accept();
    positionCalendarPopup();
    if (dropDown.contains(event->pos())) {
        bool show = true;
        emit onshowPopup(show);
        if (show)
            showCalendarPopup();
    }
}

void RVNDateTimeEditEx::keyPressEvent(QKeyEvent *event)
{
    m_committing = false;
    event->ignore();
    if (event->key() == Qt::Key_Enter || event->key() == Qt::Key_Return) {
        commitTypedText();
        return;
    }
    m_keepTyped = false;
    m_showLastParsed = true;
    // The generic spin-box handling: the line edit takes the key as typed, without the
    // date-time edit's section logic.
    QAbstractSpinBox::keyPressEvent(event);
    m_typedText = lineEdit()->text();
    m_typedCursor = lineEdit()->cursorPosition();
    m_keepTyped = true;
    m_showLastParsed = false;
}

void RVNDateTimeEditEx::focusOutEvent(QFocusEvent *event)
{
    RVNDateTimeEdit::focusOutEvent(event);
    if (m_keepTyped) {
        lineEdit()->setText(m_typedText);
        lineEdit()->setCursorPosition(m_typedCursor);
    }
}

void RVNDateTimeEditEx::enterEvent(QEvent *event)
{
    if (m_popupMode == 0)
        setProperty("UpDownBtnBorder", true);
    applyStyleSheet();
    RVNDateTimeEdit::enterEvent(event);
}

void RVNDateTimeEditEx::leaveEvent(QEvent *event)
{
    if (m_popupMode == 0)
        setProperty("UpDownBtnBorder", false);
    applyStyleSheet();
    RVNDateTimeEdit::leaveEvent(event);
}

void RVNDateTimeEditEx::paintEvent(QPaintEvent *event)
{
    RVNDateTimeEdit::paintEvent(event);
    if (m_popupMode != 1)
        return;

    QStyleOptionSpinBox spin;
    initStyleOption(&spin);
    QStyleOptionComboBox combo;
    combo.initFrom(this);
    combo.editable = true;
    combo.frame = spin.frame;
    combo.subControls = spin.subControls;
    combo.activeSubControls = spin.activeSubControls;
    combo.state = spin.state;
    if (lineEdit()->isReadOnly())
        combo.state &= ~QStyle::State_Enabled;

    QStyleOptionComboBox hit;
    hit.initFrom(this);
    hit.editable = true;
    hit.subControls = QStyle::SC_ComboBoxArrow;
    const QPoint cursor = mapFromGlobal(QCursor::pos());
    const QStyle::SubControl under = style()->hitTestComplexControl(QStyle::CC_ComboBox, &hit, cursor, this);
    if (dropDownRect().contains(cursor))
        combo.activeSubControls |= under;
    else
        combo.activeSubControls &= under;

    QPainter painter(this);
    style()->drawComplexControl(QStyle::CC_ComboBox, &combo, &painter, this);
}

QValidator::State RVNDateTimeEditEx::validate(QString &input, int &pos) const
{
    if (m_popupMode == 1 && !m_committing)
        return QValidator::Acceptable;
    return RVNDateTimeEdit::validate(input, pos);
}

QDateTime RVNDateTimeEditEx::dateTimeFromText(const QString &text) const
{
    if (m_popupMode == 0)
        return RVNDateTimeEdit::dateTimeFromText(text);
    m_lastParsedText = text;
    if (text.isEmpty())
        return QDateTime::currentDateTime();
    // Text that does not (yet) match the format keeps the value: an invalid date-time would
    // send the field, and the pop-up following it, to the start of the range mid-typing.
    const QDateTime typed = QDateTime::fromString(text, displayFormat());
    return typed.isValid() ? typed : dateTime();
}

QString RVNDateTimeEditEx::textFromDateTime(const QDateTime &dateTime) const
{
    if (m_popupMode == 1) {
        if (m_keepTyped)
            return m_typedText;
        if (m_showLastParsed)
            return m_lastParsedText;
    }
    return locale().toString(dateTime, displayFormat());
}

QString RVNDateTimeEditEx::normalizeTypedText(const QString &text) const
{
    const QString format = displayFormat();
    if (format.endsWith(QLatin1String("yyyy/M/d H:mm")))
        return text;
    QString t = text.trimmed();
    for (int i = 0; i < format.length(); ++i) {
        if (i == t.length()) {
            if (i > 0)
                t.insert(i - 1, QLatin1Char('0'));
            break;
        }
        if (format.at(i).isLetter() && !t.at(i).isDigit() && i > 0)
            t.insert(i - 1, QLatin1Char('0'));
    }
    return t;
}

void RVNDateTimeEditEx::commitTypedText()
{
    m_committing = true;
    const QString t = normalizeTypedText(lineEdit()->text());
    if (t.isEmpty() || t == locale().toString(dateTime(), displayFormat()))
        return;

    for (int i = 0; i < t.length(); ++i) {
        QString message;
        if (t.at(i).isLetter()) {
            message = tr("The datetime can not include letters");
        } else {
            QString copy = t;
            int pos = i;
            if (validate(copy, pos) != QValidator::Acceptable)
                message = tr("You have input a wrong datetime, please input it again");
        }
        if (!message.isEmpty()) {
            showHint(message);
            m_keepTyped = false;
            m_showLastParsed = false;
            if (m_popup && m_popup->isVisible())
                m_popup->hide();
            return;
        }
    }
    const QDateTime typed = QDateTime::fromString(t, displayFormat());
    m_keepTyped = false;
    m_showLastParsed = false;
    // The checked text becomes the value: one-digit fields ("2024-3-5") do not match the
    // format while typed, so the value could not follow them.
    if (typed.isValid())
        setDateTime(typed);
    if (m_popup && m_popup->isVisible() && typed.isValid())
        m_popup->hide();
}

void RVNDateTimeEditEx::selectDate(const QDate &date)
{
    if (date.isValid())
        selectDateTime(QDateTime(date, QTime::currentTime()));
}

void RVNDateTimeEditEx::selectDateTime(const QDateTime &dateTime)
{
    m_keepTyped = false;
    m_showLastParsed = false;
    if (dateTime.isValid() && m_popup && m_popup->isVisible())
        m_popup->hide();
}
