// Widgets the print forms share: bold headings and the check boxes of the common look.
#pragma once

#include "YDKSharedConstants.h"

#include <QCheckBox>
#include <QLabel>

namespace printform {

// A bold heading; style is the label's style sheet.
inline QLabel *heading(const QString &text, const QString &style, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    QFont font = label->font();
    font.setBold(true);
    label->setFont(font);
    label->setStyleSheet(style);
    return label;
}

inline QCheckBox *checkBox(const QString &name, const QString &text, bool checked, QWidget *parent)
{
    auto *box = new QCheckBox(text, parent);
    box->setObjectName(name);
    box->setStyleSheet(kStyleCheckBoxSpacing);
    box->setChecked(checked);
    return box;
}

} // namespace printform
