// An editable chooser of a project's positions (部位). Return or Enter and leaving the box can
// report the typed text through activated(QString) / textActivated(QString), as the trigger
// flags say; the box remembers where a special character is to be inserted.
#pragma once

#include <QComboBox>
#include <QSet>

class YDKPosComboBox : public QComboBox
{
    Q_OBJECT
public:
    enum ActivateFlag {
        ActivateOnFocusOut = 1, // leaving reports a text that is not listed
        ActivateOnReturn = 2, // Return or Enter reports the text
    };

    explicit YDKPosComboBox(QWidget *parent = nullptr);

    // Adds an entry per name ("%23" shown as "#"); existing entries stay.
    void setPositionList(const QStringList &names);
    // Adds one entry for the trimmed name; nothing for an empty one.
    void addPositionItem(const QString &name);
    void setActivateFlags(int flags) { m_flags = flags; }
    int cursorPos() const { return m_cursorPos; }
    void setCursorPos(int pos) { m_cursorPos = pos; }

signals:
    void sigFocusIn();
    void sigFocusOut();

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;

private:
    void report(const QString &text);

    QSet<QString> m_knownNames;
    int m_flags = 0;
    int m_cursorPos = 0;
};
