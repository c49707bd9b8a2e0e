/*
 * Defines the virtual destructor, so deleting through this base also destroys the derived
 * receiver.
 */
#include "YDKTestAccountEvent.h"

YDKTestAccountEvent::~YDKTestAccountEvent() = default;
