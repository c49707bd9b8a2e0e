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

// Where a pop-up of size opens for a field at field (global coordinates) within area: on the
// field's bottom row, flush with its left edge (right edge in right-to-left layouts), above
// the field when there is no room below, and moved back inside the area where it sticks out.
QPoint popupPlace(const QRect &field, const QSize &size, const QRect &area, bool rightToLeft)
{
    const int lastLeft = area.right() - size.width();
    int x;
    if (!rightToLeft) {
        x = qMax(qMin(field.left(), lastLeft), area.left());
    } else {
        x = field.right() - size.width();
        if (x < area.left())
            x = area.left();
        else if (x > lastLeft)
            x = qMax(x - size.width(), lastLeft);
    }
    const int lastTop = area.bottom() - size.height();
    int y = field.bottom();
    if (y > lastTop)
        y = field.top() - size.height();
    y = qMin(qMax(y, area.top()), lastTop);
    return QPoint(x, y);
}

// The field seen as an editable combo box, whose arrow is the calendar button.
QStyleOptionComboBox editableComboOption(const QWidget *field)
{
    QStyleOptionComboBox option;
    option.initFrom(field);
    option.editable = true;
    return option;
}

} // namespace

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
    lineEdit()->installEventFilter(this);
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
    const QStyleOptionComboBox option = editableComboOption(this);
    return style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxArrow, this);
}

void RVNDateTimeEditEx::positionCalendarPopup()
{
    const QRect field(mapToGlobal(QPoint(0, 0)), size());
    QScreen *screen = QGuiApplication::screenAt(isRightToLeft() ? field.bottomRight() : field.bottomLeft());
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    // The pop-up's own fixed size: its size hint is worked out from font metrics and can be
    // smaller, which would leave part of the pop-up off screen near the edges.
    m_popup->move(popupPlace(field, m_popup->size(), screen->availableGeometry(), isRightToLeft()));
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
    event->accept();
    pressedAt(event->pos());
}

void RVNDateTimeEditEx::pressedAt(const QPoint &pos)
{
    positionCalendarPopup();
    if (dropDownRect().contains(pos)) {
        bool show = true;
        emit onshowPopup(show);
        if (show)
            showCalendarPopup();
    }
}

bool RVNDateTimeEditEx::eventFilter(QObject *watched, QEvent *event)
{
    // The line edit reaches under the calendar button: a press there is the button's.
    if (watched == lineEdit() && event->type() == QEvent::MouseButtonPress && m_popupRequested && m_popupMode == 1
        && style()) {
        const QPoint pos = lineEdit()->mapTo(this, static_cast<QMouseEvent *>(event)->pos());
        if (dropDownRect().contains(pos)) {
            pressedAt(pos);
            return true;
        }
    }
    return RVNDateTimeEdit::eventFilter(watched, event);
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

    // Over the spin box the style draws a combo box in the spin box's state; with the style
    // sheet that gives the field's frame and the calendar button.
    QStyleOptionSpinBox spin;
    initStyleOption(&spin);
    QStyleOptionComboBox combo = editableComboOption(this);
    combo.frame = spin.frame;
    combo.subControls = spin.subControls;
    combo.activeSubControls = spin.activeSubControls;
    combo.state = spin.state;
    if (lineEdit()->isReadOnly())
        combo.state &= ~QStyle::State_Enabled;

    // The button is drawn hovered while the mouse is over it.
    QStyleOptionComboBox arrowOnly = editableComboOption(this);
    arrowOnly.subControls = QStyle::SC_ComboBoxArrow;
    const QPoint cursor = mapFromGlobal(QCursor::pos());
    const QStyle::SubControl hit = style()->hitTestComplexControl(QStyle::CC_ComboBox, &arrowOnly, cursor, this);
    if (dropDownRect().contains(cursor))
        combo.activeSubControls |= hit;
    else
        combo.activeSubControls &= hit;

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
