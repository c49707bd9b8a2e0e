/*
 * Keeps an error's message and code together, and lets callers throw through one plain function
 * call.
 */
#include "RVNException.h"

RVNException::RVNException(const QString &message, int code)
    : m_message(message)
    , m_code(code)
{
}

RVNException::~RVNException() = default;

void raiseRVNException(const QString &message, int code)
{
    throw RVNException(message, code);
}
