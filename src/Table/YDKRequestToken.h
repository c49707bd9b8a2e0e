// The document service's request token: its plain text ties a request to a moment and to the
// machine; the clients encipher it with kServerAesKey and serverAesIv() and send it in the
// "servicecheckrole" header.
#pragma once

#include <QByteArray>
#include <QString>

// kServerAesKey + "_" + counterStamp() + "_" + macAddress(), as UTF-8; built afresh each call.
QByteArray serviceCheckRoleToken();
// The monotonic high-resolution clock in microseconds, with six decimals.
QString counterStamp();
// Hardware address of the first network interface, in system order, that is not the loopback
// and whose address is neither empty nor all zeros; empty when there is none.
QString macAddress();
// The 16-byte vector of the document service's AES; the same at every call.
QByteArray serverAesIv();
