// The relation buttons of a table-area tab page (the control's view has buttons of its own).
#pragma once

#include <QButtonGroup>
#include <QList>
#include <QPushButton>
#include <QWidget>

inline QList<QPushButton *> relationButtons(QWidget *page)
{
    QList<QPushButton *> buttons;
    for (QPushButton *button : page->findChildren<QPushButton *>()) {
        if (button->group())
            buttons.append(button);
    }
    return buttons;
}
