#include "YDKUserManager.h"

#include "YDKException.h"
#include "YDKRegion.h"
#include "YDKServerManager.h"

namespace {
YDKUserManager *s_instance = nullptr;
} // namespace

YDKUserManager *YDKUserManager::instance()
{
    if (!s_instance)
        s_instance = new YDKUserManager;
    return s_instance;
}

void YDKUserManager::releaseInstance()
{
    delete s_instance;
    s_instance = nullptr;
}

YDKUserManager::YDKUserManager()
    : m_provinceCities(provinceCities())
{
}

YDKUserManager::~YDKUserManager() = default;

QString YDKUserManager::getUserName() const
{
    return m_userName;
}

void YDKUserManager::setUserName(const QString &userName)
{
    m_userName = userName;
}

QString YDKUserManager::getTicket() const
{
    return m_ticket;
}

void YDKUserManager::setTicket(const QString &ticket)
{
    m_ticket = ticket;
}

QString YDKUserManager::getUserId() const
{
    if (m_loginState != LoggedIn)
        throw YDKException(QStringLiteral("用户未登录"));
    return m_userId;
}

void YDKUserManager::setUserId(const QString &userId)
{
    m_userId = userId;
}

bool YDKUserManager::isLogin() const
{
    return m_loginState == LoggedIn;
}

void YDKUserManager::markLoggedIn()
{
    m_loginState = LoggedIn;
}

void YDKUserManager::logout()
{
    m_loginState = NotLoggedIn;
}

YDKMemberInfo *YDKUserManager::memberInfo()
{
    return &m_member;
}

void YDKUserManager::setMemberInfo(const YDKMemberInfo &member)
{
    m_member = member;
}

int YDKUserManager::checkProjectName(const QString &userId, const QString &projectName)
{
    return YDKServerManager::instance()->checkName(userId, projectName);
}

QStringList YDKUserManager::getCities(int province) const
{
    if (province < 0)
        return QStringList{QString()};
    return m_provinceCities->value(province);
}
