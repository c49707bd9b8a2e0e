/*
 * Creates the one order manager on first use; after release() the next instance() starts with an
 * empty order.
 */
#include "YDKDivsionOrderManager.h"

namespace {
YDKDivsionOrderManager *s_instance = nullptr;
}

YDKDivsionOrderManager *YDKDivsionOrderManager::instance()
{
    if (!s_instance)
        s_instance = new YDKDivsionOrderManager;
    return s_instance;
}

void YDKDivsionOrderManager::release()
{
    delete s_instance;
    s_instance = nullptr;
}
