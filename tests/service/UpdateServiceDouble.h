// The update service for the updater's tests, on 127.0.0.1: the base address "/autoUpdate"
// answers the reachability check with a chosen status; update descriptions are served in the
// service form ("/autoUpdate/<area>/<version with dashes>?jsonstr=…", any query) and the plain
// form ("/autoUpdate/<version>/config.xml"), with or without "charset=utf-8"; packages come from
// the package double, whose address is the descriptions' "URI". Every request is logged.
#pragma once

#include "PackageDouble.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <functional>

struct UpdateRequest
{
    QByteArray method;
    QByteArray target;
    QByteArray path; // before "?"
    QByteArray accept; // the Accept line's value
    QByteArray userAgent;
    // The "jsonstr" query value percent-decoded as UTF-8 (the user information), empty without.
    QString jsonstr;
};

// What a description holds; empty texts leave their element out.
struct UpdateDescription
{
    QString productVersion = QStringLiteral("1.0.4.66");
    QString productMainFile = QStringLiteral("YDK");
    QString uri; // the package double's folder when empty
    QString downloadPath;
    QString packVersion = QStringLiteral("1.0.4.66");
    QString webName = QStringLiteral("setup.zip");
    QString localName = QStringLiteral("setup.exe");
    QString fileMd5 = QStringLiteral("00000000000000000000000000000000");
    QString zipMd5;
    QString rootName = QStringLiteral("AutoUpdate");
};

class UpdateServiceDouble : public LoopbackSocketServer
{
public:
    ~UpdateServiceDouble() override;

    // Starts this double (on `port`, 0: a free one) and its package double.
    bool startAll(std::uint16_t port = 0);
    // "http://127.0.0.1:<port>/autoUpdate".
    QByteArray baseUrl() const;
    // The package double's folder for packages: "http://127.0.0.1:<port>/packages/".
    QByteArray packageUri() const;
    PackageDouble &packages() { return m_packages; }

    void setReachability(int status);
    // The body answered for the service form (area, version as the updater has it) or the
    // plain form; `utf8` adds "; charset=utf-8" to the text/xml content type. A status other
    // than 200 answers without body.
    void setServiceDescription(
        int areaId, const QString &version, const QByteArray &body, bool utf8 = true, int status = 200);
    void setPlainDescription(const QString &version, const QByteArray &body, bool utf8 = true, int status = 200);
    // The body for every service-form address without a description of its own, from the area
    // and the version the updater has (dotted again); an empty body answers 404.
    void setServiceAnswer(std::function<QByteArray(int areaId, const QString &version)> answer);
    // The XML text of a description (UTF-8).
    QByteArray description(const UpdateDescription &content) const;

    QList<UpdateRequest> requests();

protected:
    void serve(int socket) override;

private:
    struct Reply
    {
        int status = 404;
        QByteArray contentType;
        QByteArray body;
    };
    PackageDouble m_packages;
    int m_reachability = 200;
    QHash<QByteArray, Reply> m_replies; // by path
    std::function<QByteArray(int, const QString &)> m_serviceAnswer;
    QList<UpdateRequest> m_requests;
};
