/*
 * Gives the user-centre pages an empty refresh and a shared portrait style, whose equal minimum
 * and maximum sizes hold the label square while the picture stretches over it.
 */
#include "CZLUserPage.h"

CZLUserPage::CZLUserPage(QWidget *parent)
    : QWidget(parent)
{
}

CZLUserPage::~CZLUserPage() = default;

void CZLUserPage::loadData() { }

QString CZLUserPage::portraitStyleSheet(int gender)
{
    return QStringLiteral("QLabel{min-width:94px;max-width:94px;min-height:94px;max-height:94px;"
                          "background:transparent;border-image:url(%1);}")
        .arg(gender != 0 ? QStringLiteral(":/res/Images/w_headportrait.png")
                         : QStringLiteral(":/res/Images/m_headportrait.png"));
}
