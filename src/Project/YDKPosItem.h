// One row of the position chooser's drop-down list: the position's name and, for a standalone
// position that may be deleted, a remove button shown while the mouse is over the row.
#pragma once

#include <QWidget>

class QHBoxLayout;
class QLabel;
class QPushButton;

class YDKPosItem : public QWidget
{
    Q_OBJECT
public:
    YDKPosItem(const QString &text, bool removable, QWidget *parent = nullptr);

    QString posName() const;
    bool isRemovable() const { return m_removable; }
    void setRemovable(bool removable);
    QPushButton *removeButton() const { return m_removeButton; }

signals:
    void sigChoicePos(const QString &text);
    void sigRemovePos(const QString &text);

public slots:
    void onRemovePos();

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void enterEvent(QEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    int m_pressed = 0;
    QLabel *m_label;
    QPushButton *m_removeButton;
    QHBoxLayout *m_layout;
    bool m_removable = false;
};
