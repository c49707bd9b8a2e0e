#include "CZLUserPage.h"

CZLUserPage::CZLUserPage(QWidget *parent)
    : QWidget(parent)
{
}

CZLUserPage::~CZLUserPage() = default;

void CZLUserPage::loadData() { }
