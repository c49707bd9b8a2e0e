// The document service's client: one synchronous operation per server call, all sharing one
// request frame (URL, token header, wait with time-out, decoding). GUI thread only.
#pragma once

#include "YDKConstants.h"
#include "YDKProjectRecords.h"

#include <QByteArray>
#include <QJsonObject>
#include <QList>
#include <QMultiMap>
#include <QObject>
#include <QSharedPointer>
#include <QString>
#include <QStringList>

#include "QMyAes.h"

class QNetworkAccessManager;

class YDKServerManager : public QObject
{
    Q_OBJECT
public:
    static YDKServerManager *instance();
    static void releaseInstance();

    // Base64 of the AES-128 ciphertext of a reply body, back to plain bytes; characters
    // outside the Base64 alphabet (line breaks) are skipped. Empty when it does not decrypt.
    QByteArray decryptResponse(const QByteArray &body);
    // The "servicecheckrole" header value, built afresh: Base64 of the enciphered token.
    QByteArray serviceCheckRoleHeader();

    // 1 the name may be used, 0 it exists (or the reply is unreadable), 2 the service could not
    // be reached, 3 the name is not valid.
    int checkName(const QString &userId, const QString &projName);

    // The project's common positions of one kind ("floor", "pipeline", "element") as kind ->
    // name, several names per kind; never null, empty on any failure.
    QSharedPointer<QMultiMap<QString, QString>> getPosition(const QString &projectId, const QString &kind);

    // Projects. Province and discipline travel as names; the name of a new project travels
    // with "#" as "0x0023".

    // Creates the project from the template roots (their ids joined by "_") and appends the
    // new directory tree to nodes. Only a reply with state 200 yields the new id, and only
    // then are the first details (name, province, city) stored; empty otherwise. Ends at a
    // forced logout.
    QString createProject(
        const YDKProjectInfo &info, QList<YDKDirectoryTreeNodeInfo> &nodes, const QString &modelTreeIds);
    // 1 deleted, 0 state 300 or the service could not be reached, -1 any other reply.
    int deleteProject(const QString &projId);
    // The overview; a default record (isEmpty true) on any failure.
    YDKProjectDetails getProjDetails(const QString &projId);
    // Stores the whole overview. 1 when the service confirmed it with state 200, -1 otherwise.
    int updateProjInfos(const QString &projId, const YDKProjectDetails &details);
    // The project's directory tree, owned by the caller: empty for a state other than 200,
    // null when the service could not be reached or the reply is unreadable.
    QList<YDKDirectoryTreeNodeInfo> *getProjectTree(const QString &projId);
    // "1#<new id>" copied; "2" the source is still being created; "3" the name exists; "0" or
    // "-1" any other outcome; a null text when the service could not be reached. Ends at a
    // forced logout.
    QString copyProject(const QString &userId, const QString &projId, const QString &newName);
    // The template roots of a province and discipline (names), owned by the caller with their
    // records; null on any failure and when there are none.
    YDKProjectRootList *getProjRoot(QString province, QString discipline);
    // true when the project's templates changed on the service.
    bool checkProject(const QString &projId);
    // Ids of the project's changed template tables, each once; empty on any failure.
    QStringList updateProject(const QString &projId);
    // The user's projects without the deleted ones; always a list, empty on any failure.
    YDKProjectInfoListPtr getProjList(const QString &userId);

    // The user's own folders. Names travel as they are, percent-encoded.

    // The new folder's id; empty when the service refused, null when it could not be reached.
    QString addTreeNode(const QString &name, const QString &parentId, const QString &projId, int type);
    // 1 done, -1 otherwise (the three below).
    int editTreeNode(const QString &nodeId, QString name);
    int delTreeNode(const QString &nodeId);
    int changeDiyParent(const QString &nodeId, const QString &parentId, int index);
    // The project's own folders, owned by the caller; null on any failure and when there are
    // none. The integer is not sent.
    QList<YDKDirectoryTreeNodeInfo> *getDiyTree(const QString &projId, int random = 123);

private:
    explicit YDKServerManager(QObject *parent = nullptr);
    ~YDKServerManager() override;

    enum class Method { Get, Post };
    struct Request
    {
        Method method = Method::Get;
        QString url;
        QByteArray contentType = "application/x-www-form-urlencoded"; // empty: none
        bool withToken = true;
        QByteArray tokenHeader; // reused header; empty: built afresh
        QByteArray body;
        bool endsAtForcedLogout = false;
        bool fileTransfer = false;
    };
    struct Reply
    {
        int networkError = 0;
        QByteArray body;
    };

    // The URL text: the service's base URL and the filled path; args must be encoded already.
    static QString requestUrl(YDKService service, const QString &pathTemplate, const QStringList &args);
    // Sends, waits (user input held back) until the reply ends, fails, times out or a forced
    // logout quits a listening wait, and returns the error code and the body received.
    Reply send(const Request &request);
    // Writes "<logText> <code>" when the reply failed; true when it did.
    static bool networkFailed(const Reply &reply, const char *logText);
    // false for a body that is not JSON; a root that is no object reads as empty.
    static bool parseJson(const QByteArray &body, QJsonObject *root);
    // "state" as text converted to an integer: a JSON number or a missing key reads as 0.
    static int replyState(const QJsonObject &root);

    QNetworkAccessManager *m_manager;
    QMyAes m_aes;
};
