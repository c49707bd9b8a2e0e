// The document service's client: one synchronous operation per server call, all sharing one
// request frame (URL, token header, wait with time-out, decoding). GUI thread only.
#pragma once

#include "YDKAtomicFile.h"
#include "YDKConstants.h"
#include "YDKProjectRecords.h"
#include "YDKRegion.h"

#include <QByteArray>
#include <QJsonArray>
#include <QJsonObject>
#include <QJsonParseError>
#include <QList>
#include <QMultiMap>
#include <QNetworkRequest>
#include <QObject>
#include <QPair>
#include <QSharedPointer>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <QVariantMap>
#include <QVector>

#include "QMyAes.h"

class QNetworkAccessManager;
class YDKTestAccountModel;

// Replies are bounded: a JSON reply larger than this, or a file larger than kMaxFileReplyBytes,
// ends its operation with the failure value of a network failure.
constexpr qint64 kMaxJsonReplyBytes = qint64(64) << 20;
constexpr qint64 kMaxFileReplyBytes = qint64(1) << 30;
// Table and template files are read back and decoded in memory: their replies stop here.
constexpr qint64 kMaxTableFileBytes = qint64(64) << 20;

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
    // name, several names per kind; never null, empty on any failure. loaded (when given) tells
    // a list the service delivered (state 200, possibly empty) from a failure.
    QSharedPointer<QMultiMap<QString, QString>> getPosition(
        const QString &projectId, const QString &kind, bool *loaded = nullptr);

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
    // The overview; a default record (isEmpty true) on any failure. loaded (when given) tells
    // details the service delivered (state 200, possibly none) from a failure.
    YDKProjectDetails getProjDetails(const QString &projId, bool *loaded = nullptr);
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
    // loaded (when given) tells a list the service delivered (state 200) from a failure.
    YDKProjectInfoListPtr getProjList(const QString &userId, bool *loaded = nullptr);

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

    // Tables and templates. Table names travel percent-encoded ("#" as "%23", "&" as "%26").
    // The downloads below replace their target in one step and only with a body of the kind
    // they expect: on any failure an earlier file stays as it was.

    // The project's tables as node records, owned by the caller; deleted ones come back
    // hidden. Null when there are none and on any failure.
    QList<YDKDirectoryTreeNodeInfo> *getProjTables(const QString &projid, const QString &random);
    // Registers a table and sends its file. 1 only when the service confirmed it with state
    // 200; -1 otherwise, also when the file cannot be read (nothing is sent then). The relation
    // text (the main table's template or table) is not sent. With noWait the request goes out
    // without waiting for the reply: 1 once it is sent.
    int uploadNewExcel(const QString &tableId, const QString &tableName, const QString &modelId, const QString &proId,
        int orderIndex, const QString &proTreeId, const QString &relation, const int &tableCounter,
        const QString &filePath, bool noWait);
    // 1 when the service answered "200", -1 otherwise (the four below).
    int saveTableRelationsUsr(const QString &tableId, const QStringList &relationTables);
    int deleteTable(const QString &tableId);
    int editTableName(const QString &tableId, const QString &tableName);
    // The reply split at ",", empty parts kept; empty when the service could not be reached.
    QStringList getTableRelationsUsr(const QString &tableId);
    // Writes folder + tableId + ".ydk" (folder ends with "/"). 1 written; -2 an old file is in
    // the way and cannot be removed; -1 any other failure, including a body that is not a
    // readable table file, or one larger than kMaxTableFileBytes.
    int downloadTable(const QString &tableId, const QString &folder, const QString &versionInfo);
    // 1 written; 0 on any failure, a body under 80 bytes, one larger than kMaxTableFileBytes or
    // one that is not a readable table file (an error message or page) included.
    int downloadTemplate(const QString &templateId, const QString &filePath);
    // What to tell the user after a download above (or of an attachment or disclosure file)
    // failed: "文件下载失败" when the service or the network failed it; when the file arrived
    // but its local folder did not take it (read-only, disk full), a text naming the folder.
    QString downloadFailureText() const;
    // 1 done; -1 otherwise.
    int changeTableParent(const QString &tableId, const QString &parentId);
    int changeCounter(const QString &tableId, const int &counter);
    // Related template id -> template name; a key may carry several names. Empty on any failure.
    QMultiMap<QString, QString> getTemplateRelations(const QString &templateId);
    QMultiMap<QString, QString> getTemplateCloseRelations(const QString &templateId);

    // Attachments of a table.

    // Adds every listed attachment (id -> name) to attachments, which is not cleared first.
    // 1 when there was at least one; -1 otherwise, attachments untouched.
    int downloadAcsoryIDs(const QString &tableId, const QString &random, QMultiMap<QString, QString> &attachments);
    // The new attachment's id; a null text on any failure, also when the file cannot be read.
    QString uploadAcesoryFile(const QString &tableId, const QString &filePath, const QString &projId);
    // Writes the attachment into folder under the file-name part of fileName. 1 written; -2 an
    // old file is in the way and cannot be removed; -1 any other failure, including a name
    // with no safe file-name part ("", ".", "..") and an empty body.
    int downloadAcsoryFile(const QString &attId, const QString &fileName, const QString &folder);
    // 1 deleted; 0 the service could not be reached; -1 any other reply.
    int deleteAcsoryFile(const QString &attId);

    // Reference material: division trees, disclosure texts and period temperatures.

    // Stores the division tree of a region (jypType 1: the national one) at filePath, only
    // when the reply decodes to JSON with state 200. true when written.
    bool downloadDivisionTree(const QString &filePath, int jypType, YDKRegion region);
    // Writes folder + txtPath. 1 written; -2 an old file is in the way and cannot be removed;
    // -1 any other failure, including an empty body, a service error reply (a JSON object whose
    // "state" is not "200") and a missing sub-folder.
    int downloadTCFile(const QString &txtPath, const QString &folder);
    // Daily average temperatures of the period from the weather service, in date order;
    // empty when it could not be reached or the reply is unreadable.
    QVector<double> getAvgTemplate(const QString &location, const QString &startDate, const QString &endDate);

    // Weather data. Both requests send no token and no content type; a failed or timed-out call
    // writes the one debug line "GetWeather reply error:: <code>".

    // The daily weather records of a city (document service): date "yyyy-MM-dd" -> record
    // (a string-keyed map). Only a JSON object with "state" "200" (text or number) counts; empty
    // on any failure. Dates outside the asked range come back as the service sends them.
    QVariantMap getDailyWeather(const QString &location, const QString &startDate, const QString &endDate);
    // The hourly observations of a city for one day (weather service), in reply order; only a
    // JSON object with "status" "200" counts, empty on any failure.
    QVariantList getObserveWeather(const QString &location, const QString &date);

    // A project's binding to an enterprise.

    // The project's binding; operate_type 0 and empty texts for none and on any failure.
    ProjBindInfo checkProjBinded(const QString &proId);
    // true when the service confirmed with state 200 (both).
    bool bindCompanyProject(
        const QString &proId, const QString &projectName, const QString &telephone, const QString &companyId);
    bool unbindCompanyProject(const QString &proId, const QString &companyId);

    // Contacts. Texts travel encoded; the contact JSON is a JSON object of strings.

    // The project's contacts without the deleted ones (possibly none); null on any failure and
    // when the service lists nothing at all.
    YDKContactListPtr getContactList(const QString &proId);
    // How many contacts hold the job position; -1 on any failure. User input is processed
    // while it waits.
    int getContactListByPosition(const QString &proId, const QString &position);
    // The new contact's id; a null text when the service could not be reached, empty otherwise.
    QString addContact(const YDKContactInfo &contact);
    // 1 stored, 0 state 300, -1 any other outcome (the service unreachable included).
    int editContact(const YDKContactInfo &contact);
    // 1 deleted, 0 state 300 or the service unreachable, -1 any other reply.
    int deleteContact(const QString &contactId);

    // Project works and positions. A work's empty division, sub-division and table id become
    // "null" and "#" in its position "%23" in the caller's record before it is sent.

    // The new work's id, empty on any failure; a created work is registered with the
    // position registry.
    QString createProjWork(const QString &proId, YDKProjWorkInfo &work);
    // The project's works without the standalone positions, owned by the caller with their
    // records; null on any failure and when "sum" does not count "data".
    QList<YDKProjWorkInfo *> *getProWorkList(const QString &proId);
    // true when the service deleted the work or standalone position; the registry follows.
    bool delProWork(const QString &id);
    // true when the service stored the work; the registry takes its new position.
    bool updateProWork(YDKProjWorkInfo &work);
    // Saves a standalone position ("#" becomes "%23" in the caller's text); its id, empty on
    // any failure. The caller registers it.
    QString createPosition(const QString &proId, QString &position);
    // Every work and standalone position of the project, owned by the caller with its
    // records; null on any failure and when "sum" does not count "data".
    QList<YDKPosition *> *getPositionList(const QString &proId);
    // Saves one common position given as a ready JSON text; the service's "contactid", a null
    // text when it could not be reached, empty otherwise.
    QString createPositions(const QString &proId, const QString &json);
    // 1 all removed, 0 state 300 or the service unreachable, -1 any other reply.
    int deleteAllPositions(const QString &proId);

    // Test ledger entries of one material ("混凝土" or "砂浆"), read into and from the ledger
    // model (row 0 titles, entries from row 1).

    // Inserts every entry below the title row (the last of the reply first); true when there
    // was at least one, false with the model unchanged otherwise.
    bool getTestAccountAll(const QString &projid, const QString &lb, YDKTestAccountModel *model);
    // Creates a blank entry made now and appends its row; only a reply with state 200 adds one.
    bool addTestAccount(const QString &projid, const QString &lb, YDKTestAccountModel *model);
    // Sends the entry of a data row; true only on a confirmed state 200 (or a bare "200").
    bool updateTestAccount(const QString &unused, int row, YDKTestAccountModel *model);
    // true only on a confirmed state 200 (or a bare "200").
    bool delTestAccount(const QString &sytzid);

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
        qint64 maxBytes = 0; // the reply's limit; 0: the one of its kind (file or JSON)
        bool userInput = false; // the wait lets keyboard and mouse input through
        // Where a file reply goes as it arrives; the Reply's body then stays empty.
        YDKAtomicFile::Writer *sink = nullptr;
    };
    // How call() reads a body: kept as bytes, or parsed as JSON, as sent or deciphered first.
    enum class Body { Bytes, Json, EncipheredJson };
    struct Reply
    {
        int networkError = 0;
        QString errorText;
        bool tooLarge = false; // the reply passed its size limit and was cut off (a network error)
        QByteArray body; // empty when the call failed; deciphered for Body::EncipheredJson
        bool json = false; // the body parsed as JSON
        QJsonParseError parseError {};
        QJsonObject root; // empty unless the body is a JSON object
        int state = 0; // "state" as text converted: a JSON number or a missing key reads as 0

        bool reached() const { return networkError == 0; }
        // A JSON reply with state 200.
        bool confirmed() const { return json && state == 200; }
        // The "data" array of a confirmed reply; empty for any other.
        QJsonArray data() const;
        // The body read as a bare decimal number is 200.
        bool bareOk() const;
        // 1 for state 200; 0 for state 300 and when the service could not be reached; -1 for
        // any other reply, an unreadable one included.
        int outcome() const;
    };

    // The URL text: the service's base URL and the filled path; args must be encoded already.
    static QString requestUrl(YDKService service, const QString &pathTemplate, const QStringList &args);
    // A document-service request with the path filled; the other fields keep their defaults.
    static Request get(const QString &pathTemplate, const QStringList &args = {});
    static Request post(const QString &pathTemplate, const QStringList &args = {});
    // Sends, waits (user input held back) until the reply ends, fails, times out or a forced
    // logout quits a listening wait, and returns the error code and the body received.
    Reply send(const Request &request);
    // Sends the request and lets its reply go when it finishes, without waiting for it.
    void sendWithoutWaiting(const Request &request);
    QNetworkRequest networkRequest(const Request &request);
    // send(), then reads the body as asked. A failed call writes "<errorLog> <code>" and one
    // that went through "<traceLog> <body as read>", each only when given; nothing else is
    // logged, so an operation writes its own lines after it in their order.
    Reply call(const Request &request, Body body, const char *errorLog = nullptr, const char *traceLog = nullptr);
    // The whole file, or false (with a warning) when it cannot be read.
    static bool readUploadFile(const QString &filePath, QByteArray *bytes);
    // Writes the bytes over the target in one step: 1 written, -2 an old file was in the way
    // and stays, -1 not written.
    int replaceDownloadedFile(const QString &path, const QByteArray &bytes);
    // The same for a file that was streamed into its writer.
    int replaceDownloadedFile(const QString &path, YDKAtomicFile::Writer &writer);
    // Keeps why the writer failed for downloadFailureText().
    void noteLocalWriteFailure(const YDKAtomicFile::Writer &writer);
    QString workQuery(const QString &first, YDKProjWorkInfo &work);
    template<typename Record>
    QList<Record *> *workCollection(
        const QString &proId, const char *errorLog, bool (*fill)(const QJsonObject &entry, Record *record));
    QMultiMap<QString, QString> templateRelations(const QString &pathTemplate, const QString &templateId);
    // A weather GET without token or content type, its query values encoded.
    Reply weatherCall(YDKService service, const QString &path, const QList<QPair<const char *, QString>> &query);

    QNetworkAccessManager *m_manager;
    QMyAes m_aes;
    // The text for the last request's local write failure; empty when its file was not refused.
    QString m_localWriteFailure;
};
