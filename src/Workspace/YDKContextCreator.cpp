/*
 * Defines the virtual destructor that every derived creator links against.
 */
#include "YDKContextCreator.h"

YDKContextCreator::~YDKContextCreator() = default;
