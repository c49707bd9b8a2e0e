// The library's date-time field for forms and dialogs. Checks its initial value against its
// range, styles itself through dynamic properties, and can open a calendar pop-up from a
// drop-down button; in pop-up mode typing is free and the text is checked on Enter.
#pragma once

#include "RVNDateTimeEdit.h"

class RVNCalendarWidget;

class RVNDateTimeEditEx : public RVNDateTimeEdit
{
    Q_OBJECT

public:
    // An invalid value or one outside the field's range gives the current date-time (with a
    // message box for the latter).
    explicit RVNDateTimeEditEx(const QDateTime &dateTime, QWidget *parent = nullptr);
    ~RVNDateTimeEditEx() override;

    // Switches the calendar pop-up on; switching it off again only stops presses from opening it.
    void setHasPopup(bool on);
    // false gives the field no border; true afterwards does not bring it back.
    void setHasBorder(bool on);
    // The pop-up, created by the first setHasPopup(true); none before.
    RVNCalendarWidget *calendarPopup() const { return m_popup; }

    // Pads one-digit fields of typed text to the display format's width ("2024-3-5" becomes
    // "2024-03-05" for yyyy-MM-dd) and trims white space; text for the format
    // "yyyy/M/d H:mm" is returned unchanged.
    QString normalizeTypedText(const QString &text) const;

Q_SIGNALS:
    // Emitted with show set to true just before the pop-up opens; a receiver connected
    // directly may set it to false to keep the pop-up closed.
    void onshowPopup(bool &show);

public Q_SLOTS:
    void selectDate(const QDate &date);
    void selectDateTime(const QDateTime &dateTime);

protected:
    void mousePressEvent(QMouseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void enterEvent(QEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    QValidator::State validate(QString &input, int &pos) const override;
    QDateTime dateTimeFromText(const QString &text) const override;
    QString textFromDateTime(const QDateTime &dateTime) const override;

private:
    void initCalendarPopup();
    void positionCalendarPopup();
    void showCalendarPopup();
    // A press at pos (the field's coordinates): places the pop-up and opens it over the button.
    void pressedAt(const QPoint &pos);
    void commitTypedText();
    void applyStyleSheet();
    void showHint(const QString &text);
    QRect dropDownRect() const;

    bool m_popupRequested = false;
    bool m_hasBorder = true;
    bool m_committing = false;
    bool m_keepTyped = false;
    bool m_showLastParsed = false;
    QString m_typedText;
    mutable QString m_lastParsedText;
    int m_typedCursor = 0;
    RVNCalendarWidget *m_popup = nullptr;
    int m_popupMode = 0;
    QDateTime m_initialDateTime;
};
