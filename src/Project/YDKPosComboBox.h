// An editable chooser of a project's positions (部位). Its drop-down list shows one row per
// name, with a remove button for standalone positions the registry may delete. Return or Enter
// and leaving the box can report the typed text through activated(QString) /
// textActivated(QString), as the trigger flags say; the box remembers where a special character
// is to be inserted.
#pragma once

#include <QComboBox>
#include <QSet>
#include <QStringList>

#include <memory>

class QListWidget;
class QListWidgetItem;
class YDKPosItem;

class YDKPosComboBox : public QComboBox
{
    Q_OBJECT
public:
    enum TriggerFlag {
        ActivateOnFocusOut = 1, // leaving reports a text that is not listed
        ActivateOnReturn = 2, // Return or Enter reports the text
    };

    explicit YDKPosComboBox(QWidget *parent = nullptr);
    ~YDKPosComboBox() override;

    // Adds an entry per name ("%23" shown as "#"): names only works use first, then the
    // removable ones; existing entries stay.
    void setPositionList(const QStringList &names);
    // Adds one entry for the trimmed name; nothing for an empty one.
    void addPositionItem(const QString &name);
    void setTriggerFlags(int flags) { m_flags = flags; }
    int cursorPos() const { return m_cursorPos; }
    void setCursorPos(int pos) { m_cursorPos = pos; }
    // Puts a picked special character into the text at the remembered position (the end when
    // the text has become shorter since) and remembers the position behind it.
    void insertAtCursor(const QString &text);

    // The choice of a position for a name: reloads positions (the project's distinct ones),
    // registering and listing position first when it is new.
    void adoptPosition(const QString &projectId, const QString &position, QStringList &positions);
    // name with the registered position that ends it (the last one listed that does) replaced by
    // position; name + position when none ends it.
    static QString nameWithPosition(const QString &name, const QStringList &positions, const QString &position);

    QListWidget *listWidget() const { return m_list; }
    // The row widget of an entry.
    YDKPosItem *posItem(int row) const;

signals:
    void sigFocusIn();
    void sigFocusOut();

public slots:
    void onRemovePos(const QString &text);
    void onShowPosName(const QString &text);

    // Opens the list right under the box (above it near the screen's bottom), inside the screen.
    void showPopup() override;

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;

private:
    void appendEntry(const QString &text, bool removable);
    void report(const QString &text);

    QListWidget *m_list;
    std::unique_ptr<QSet<QString>> m_knownNames;
    int m_flags = 0;
    int m_cursorPos = 0;
};
