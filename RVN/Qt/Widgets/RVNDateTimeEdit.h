// A date-time edit whose text operations and selection signals are reachable from outside.
#pragma once

#include <QDateTimeEdit>

class RVNDateTimeEdit : public QDateTimeEdit
{
    Q_OBJECT
    Q_PROPERTY(bool hasSelectedText READ hasSelectedText)
public:
    explicit RVNDateTimeEdit(const QDateTime &value, QWidget *parent = nullptr);

    bool hasSelectedText() const;

signals:
    void selectionChanged();
    void cursorPositionChanged();

public slots:
    void cut();
    void paste();
    void copy();
    void deleteSelectedText();

private slots:
    void doSelectionChanged();
    void doCursorPositionChanged(int oldPos, int newPos);
};
