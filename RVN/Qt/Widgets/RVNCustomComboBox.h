// The library's editable combo box: its line edit can be read-only (pick from the list, or clear
// with Backspace or Delete), its text operations and selection signals are reachable from
// outside, and its popup widens to its contents, also for a tree list whose branches open.
#pragma once

#include <QComboBox>

class QModelIndex;

class RVNCustomComboBox : public QComboBox
{
    Q_OBJECT
    Q_PROPERTY(bool readOnly READ readOnly WRITE setReadOnly)
    Q_PROPERTY(bool hasSelectedText READ hasSelectedText)
public:
    explicit RVNCustomComboBox(QWidget *parent = nullptr);

    bool readOnly() const;
    void setReadOnly(bool readOnly);
    bool hasSelectedText() const;
    void setEditAlignment(Qt::Alignment alignment);

    void showPopup() override;
    void hidePopup() override;

signals:
    void onSetCurrentIndex(int index);
    void cursorPositionChanged();
    void selectionChanged();

public slots:
    void cut();
    void paste();
    void copy();
    void deleteSelectedText();

protected:
    void resizeEvent(QResizeEvent *event) override;
    // The edit field's rectangle grown by grow pixels on every side.
    void placeLineEdit(int grow);

private slots:
    void onExpandOrCollapsed(const QModelIndex &index);
    void doCursorPositionChanged(int oldPos, int newPos);
    void doSelectionChanged();

private:
    void fitPopupWidth();

    bool m_readOnly = false;
};
