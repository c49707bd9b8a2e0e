/*
 * Shows a text above one button whose click runs ok(). The notice never closes itself: kind 1 only
 * emits closeWidget(), so its owner must act on that signal, and a kind other than 0 or 1 does
 * nothing.
 */
#include "YDKErrorDlg.h"

#include "YDKUserManager.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <cstdlib>

YDKErrorDlg::YDKErrorDlg(const QString &text, QWidget *parent)
    : QWidget(parent)
{
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(text, this));
    auto *button = new QPushButton(QStringLiteral("确定"), this);
    button->setObjectName(QStringLiteral("okButton"));
    layout->addWidget(button);
    connect(button, &QPushButton::clicked, this, &YDKErrorDlg::ok);
}

void YDKErrorDlg::ok()
{
    if (m_kind == 0) {
        std::exit(0);
    } else if (m_kind == 1) {
        emit closeWidget();
        YDKUserManager::instance()->refreshUserStatus();
    }
}
