// The member record of the member service, as the login and the member-information calls
// return it and the user manager keeps it.
#pragma once

#include <QString>

struct YDKMemberInfo
{
    QString nickName;
    bool result = false;
    QString id;
    QString ticket;
    QString errorMessage;
    QString phone;
    QString email;
    QString areaName;
    QString detailAddress;
    QString name;
    QString qq;
    QString duties;
    QString title;
    QString identiyNo;
    QString quarters;
    QString station;
    qint32 age = 0;
    qint32 gender = 0;
    qint32 workingYears = 0;
};
