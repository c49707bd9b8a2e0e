/*
 * Shows the current user's name above one button that logs out through the user manager; the name
 * is read once, in the constructor, so an open dialog keeps the name it started with.
 */
#include "YDKUserInfoDlg.h"

#include "YDKUserManager.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

YDKUserInfoDlg::YDKUserInfoDlg(QWidget *parent)
    : QDialog(parent)
{
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(YDKUserManager::instance()->getUserName(), this));
    auto *button = new QPushButton(QStringLiteral("退出登录"), this);
    button->setObjectName(QStringLiteral("logoutButton"));
    layout->addWidget(button);
    connect(button, &QPushButton::clicked, this, &YDKUserInfoDlg::logout);
}

void YDKUserInfoDlg::logout()
{
    YDKUserManager::instance()->logout();
    close();
}
