#include "YDKUserManager.h"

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
{
    connect(this, &YDKUserManager::forceLogout, session(), &YDKUserSession::forceLogout);
}

YDKUserManager::~YDKUserManager() = default;
