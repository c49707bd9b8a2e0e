/*
 * Relay object whose slot fires its signal with an empty list.
 */
#include "LumoObserverDispatcher.h"

LumoObserverDispatcher::LumoObserverDispatcher(QObject *parent)
    : QObject(parent)
{
}

void LumoObserverDispatcher::emitUpdatedSignalWithoutArgs()
{
    emit updated(QVariantList());
}
