/*
 * Keeps the login data in one object made on demand, next to a separate login state. Setters store
 * values without touching the state, while the mark functions and logout() change the state
 * without touching the values. The user id therefore has to be stored before markLoggedIn(), after
 * which getUserId() hands it out.
 */
#include "YDKUserSession.h"

#include "YDKException.h"
#include "YDKRegion.h"
#include "YDKServerManager.h"
#include "YDKUtils.h"

namespace {
YDKUserSession *s_current = nullptr;
} // namespace

YDKUserSession *YDKUserSession::current()
{
    if (!s_current)
        s_current = new YDKUserSession;
    return s_current;
}

void YDKUserSession::releaseCurrent()
{
    delete s_current;
    // Clearing the pointer lets a later current() make a fresh session; pointers taken earlier
    // dangle from here on.
    s_current = nullptr;
}

YDKUserSession::YDKUserSession()
    : m_provinceCities(provinceCities())
{
}

YDKUserSession::~YDKUserSession() = default;

QString YDKUserSession::getUserName() const
{
    return m_userName;
}

void YDKUserSession::setUserName(const QString &userName)
{
    m_userName = userName;
}

QString YDKUserSession::getTicket() const
{
    return m_ticket;
}

void YDKUserSession::setTicket(const QString &ticket)
{
    m_ticket = ticket;
}

QString YDKUserSession::getUserId() const
{
    if (m_loginState != LoggedIn)
        throw YDKException(kTextUserNotLoggedIn);
    return m_userId;
}

void YDKUserSession::setUserId(const QString &userId)
{
    m_userId = userId;
}

bool YDKUserSession::isLogin() const
{
    return m_loginState == LoggedIn;
}

void YDKUserSession::markLoggingIn()
{
    m_loginState = LoggingIn;
}

void YDKUserSession::markLoggedIn()
{
    m_loginState = LoggedIn;
}

void YDKUserSession::logout()
{
    // Name, ticket and id stay stored, so storedUserId() still answers after a logout.
    m_loginState = NotLoggedIn;
}

YDKMemberInfo *YDKUserSession::memberInfo()
{
    return &m_member;
}

void YDKUserSession::setMemberInfo(const YDKMemberInfo &member)
{
    m_member = member;
}

int YDKUserSession::checkProjectName(const QString &userId, const QString &projectName)
{
    return YDKServerManager::instance()->checkName(userId, projectName);
}

void YDKUserSession::initCity()
{
    m_provinceCities.reset(provinceCities());
}

QStringList YDKUserSession::getCities(int province) const
{
    // Code -1 gives one empty entry; an unknown code from 0 up gives an empty list.
    if (province < 0)
        return QStringList {QString()};
    return m_provinceCities->value(province);
}
