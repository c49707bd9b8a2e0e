// The result of the member service's login call.
#pragma once

#include "YDKMemberInfo.h"

struct YDKLoginReply
{
    bool result = false; // false unless statusCode is 200
    qint32 statusCode = 0; // 0 when missing or not a decimal text
    QString ticket; // only with statusCode 200
    QString message; // the server's explanation, whatever the status
    YDKMemberInfo member;
};
