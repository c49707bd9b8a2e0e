#include "CZLUserAccountPage.h"

CZLUserAccountPage::CZLUserAccountPage(QWidget *parent)
    : QWidget(parent)
{
}

CZLUserAccountPage::~CZLUserAccountPage() = default;
