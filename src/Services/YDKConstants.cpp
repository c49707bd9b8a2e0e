/*
 * Defines the shared texts of the service clients and the project model, and works out service
 * addresses at run time. serviceBaseUrl() asks for the service's environment variable, falls back
 * to the built-in address and cuts trailing slashes; a path constant, which begins with "/", is
 * then appended. Many paths are templates whose numbered markers the caller fills. The time-outs
 * sit in one changeable object shared by its users.
 */
#include "YDKConstants.h"

// These objects are set up during static initialisation, whose order between source files is not
// fixed. A static object in another file that reads one in its own initialiser may find it not yet
// constructed.
const QString kCellControlClassId = QStringLiteral("01E85C96-0576-423C-AA35-4DE078412088");

// Includes the dot, so it is appended straight to a table id: "abc" becomes "abc.ydk".
const QString kTableFileExtension = QStringLiteral(".ydk");
const QString kOriginalRecordTableId = QStringLiteral("originalRecordTable");
const QString kOriginalRecordTemplateId = QStringLiteral("a119ba84-0597-4797-a278-85f8cc8eb849");
const QString kConcealedWorksTemplateId = QStringLiteral("0c5ac5f6-88ed-424a-9b6d-799d689df5df");
const QString kConcealedWorksTemplateName = QStringLiteral("C5-1-1 隐蔽工程验收记录");
const QString kInspectionRequestTemplateId = QStringLiteral("925739b0-ec84-44f8-9ae8-1824ea1cf0df");
const QString kInspectionRequestTemplateName = QStringLiteral("B2-4 工程报验单");

// Folder names keep the design's names; paths are joined with '/'.
const QString kProjectsFolder = QStringLiteral("Projects");
const QString kReadFolder = QStringLiteral("Read");
const QString kEditFolder = QStringLiteral("Edit");
// Two levels in one text. It repeats the value of kEditFolder instead of being built from it, so a
// rename there has to be made here as well.
const QString kEditCacheFolder = QStringLiteral("Edit/Cache");
const QString kConfigFolder = QStringLiteral("config");
const QString kAttachmentFolder = QStringLiteral("attFile");
const QString kOriginalFolder = QStringLiteral("orignal");
const QString kTemplateFolder = QStringLiteral("Template");
// A pattern, not a finished name: with "X" for the marker it gives
// "projectWorkDivisionXStandardTree". It carries no file extension.
const QString kDivisionTreeFilePattern = QStringLiteral("projectWorkDivision%1StandardTree");
// Ends in "/", unlike the folder names above, so a file name follows it without a separator.
const QString kTranslationsFolder = QStringLiteral("translations/");

// Plain literals that do not pass through tr(), so these names stay the same whatever translation
// is loaded.
const QString kDisciplineBuilding = QStringLiteral("建筑工程");
const QString kDisciplineInstallation = QStringLiteral("安装工程");
const QString kDisciplineMunicipal = QStringLiteral("市政工程");
const QString kDisciplineLandscape = QStringLiteral("园林工程");
const QString kDisciplineSafety = QStringLiteral("安全工程");
const QString kDisciplineCivilDefence = QStringLiteral("人防工程");
const QString kDisciplineEnergySaving = QStringLiteral("节能工程");

const QString kPathGetProjList = QStringLiteral("/api/v2/interface/proj/getProjList");
// Chained arg() calls scan values already filled in for markers again: a "/" encoded as "%2F" in
// the first value would be taken for marker 2 by the next call. The form arg(a, b) fills its
// markers in one go and does not rescan the values.
const QString kPathCreateProject
    = QStringLiteral("/api/v2/interface/proj/createProject?hy=%1&location=%2&name=%3&userid=%4&model_tree_ids=%5");
const QString kPathDelProj = QStringLiteral("/api/v2/interface/proj/delProj");
const QString kPathGetProjInfos = QStringLiteral("/api/v2/interface/proj/getProjInfos?projid=%1");
const QString kPathUpdateProjInfos = QStringLiteral("/api/v2/interface/proj/updateProjInfos");
const QString kPathGetProjectTree = QStringLiteral("/api/v2/interface/proj/getProjectTree");
const QString kPathCheckProject = QStringLiteral("/api/v2/interface/proj/checkProject?projid=%1");
const QString kPathUpdateProject = QStringLiteral("/api/v2/interface/proj/updateProject?projid=%1");
const QString kPathGetTModelTree
    = QStringLiteral("/api/v2/interface/proj/getTModelTreeByHyAndLocation?hy=%1&location=%2");
// The random value is a fixed part of this text, so equal arguments give an equal URL.
// kPathGetProTable and kPathGetAttid leave theirs to the caller as marker 2.
const QString kPathCheckName = QStringLiteral("/api/v2/interface/proj/checkName?projName=%1&userid=%2&random=123");
const QString kPathCopyProject = QStringLiteral("/api/v2/interface/proj/copyProject?projName=%1&projid=%2&userid=%3");
const QString kPathAddTreeNode
    = QStringLiteral("/api/v2/interface/DiyTree/addTreeNode?name=%1&pid=%2&pro_id=%3&type=%4");
const QString kPathEditTreeNode = QStringLiteral("/api/v2/interface/DiyTree/editTreeNode?name=%1&nodeid=%2");
const QString kPathDelTreeNode = QStringLiteral("/api/v2/interface/DiyTree/delTreeNode?nodeid=%1");
const QString kPathGetDiyTree = QStringLiteral("/api/v2/interface/DiyTree/getTree?projid=%1&random=123");
const QString kPathChangeTreeNodeParent
    = QStringLiteral("/api/v2/interface/DiyTree/changeParentNode?nodeid=%1&pid=%2&index=%3");
const QString kPathGetProTable = QStringLiteral("/api/v2/interface/table/getProTable?projid=%1&random=%2");
// Nine markers, numbered in the order they stand. The key model_id occurs twice, with markers 4
// and 9, so the caller supplies a value for each place.
const QString kPathUploadTable
    = QStringLiteral("/api/v2/interface/table/uploadTable?table_id=%1&table_name=%2&pro_id=%3&model_id=%4"
                     "&pro_tree_id=%5&relation_tag=%6&relation_tag_usr=%7&table_counter=%8&model_id=%9");
const QString kPathSaveTableRelationsUsr
    = QStringLiteral("/api/v2/interface/table/saveTableRelationsUsr?table_id=%1&relation_tag_usr=%2");
const QString kPathGetTableRelationsUsr = QStringLiteral("/api/v2/interface/table/getTableRelationsUsr?table_id=%1");
const QString kPathDownloadTable = QStringLiteral("/api/v2/interface/table/downloadTable?table_id=%1&version_info=%2");
// Differs from kPathDownloadTable in the modeltable segment and takes no version_info, so the two
// need different argument lists.
const QString kPathDownloadModelTable = QStringLiteral("/api/v2/interface/modeltable/downloadTable?table_id=%1");
const QString kPathDelTable = QStringLiteral("/api/v2/interface/table/delTable?table_id=%1");
const QString kPathEditTableName = QStringLiteral("/api/v2/interface/table/editTableName?table_id=%1&table_name=%2");
// The key is spelled "tableid" here and "table_id" in most neighbouring paths; the spelling
// belongs to the request and cannot be unified on this side alone.
const QString kPathChangeTableParent = QStringLiteral("/api/v2/interface/table/changeParentNode?tableid=%1&pid=%2");
const QString kPathChangeCounter = QStringLiteral("/api/v2/interface/table/changeCounter?table_id=%1&counter=%2");
const QString kPathGetModelRelationUsr
    = QStringLiteral("/api/v2/interface/modeltable/getTableRelations/getRelationUsr?table_id=%1");
const QString kPathGetModelRelation
    = QStringLiteral("/api/v2/interface/modeltable/getTableRelations/getRelation?table_id=%1");
const QString kPathUploadAttachment = QStringLiteral("/api/v2/interface/table/upload?tableid=%1&name=%2&projid=%3");
const QString kPathDownloadAttachment = QStringLiteral("/api/v2/interface/table/download?attid=%1");
const QString kPathDeleteAttachment = QStringLiteral("/api/v2/interface/table/delete?attid=%1");
const QString kPathGetAttid = QStringLiteral("/api/v2/interface/table/getAttid?tableid=%1&random=%2");
const QString kPathGetJyp = QStringLiteral("/api/v2/interface/jianyanpi/getJyp?jyp_type=%1&location=%2");
// The version segment differs between paths (v1, v2 and v4), which is why each constant spells out
// its whole prefix.
const QString kPathFindCompanyIdByProId = QStringLiteral("/api/v4/qcompanyproject/findCompanyIdByProId?pro_id=%1");
const QString kPathBindCompanyProject
    = QStringLiteral("/api/v4/qcompanyproject/createQcompanyprojectForBind?company_id=%1&pro_id=%2"
                     "&initiator_type=%3&tel_project=%4&name_project=%5");
const QString kPathUnbindCompanyProject
    = QStringLiteral("/api/v4/qcompanyproject/deleteQcompanyprojectForUnBind?company_id=%1&pro_id=%2"
                     "&initiator_type=%3");
const QString kPathDownloadTechnical = QStringLiteral("/api/v2/interface/downloadTechnical?txtPath=%1");
const QString kPathPeriodWeatherAverage = QStringLiteral("/api/v1/interface/weather/getPeriodWeatherOfEverage");
const QString kPathGetContactList = QStringLiteral("/api/v2/interface/contact/getContactList");
const QString kPathAddContact = QStringLiteral("/api/v2/interface/contact/addContact");
const QString kPathDelContact = QStringLiteral("/api/v2/interface/contact/delContact");
const QString kPathEditContact = QStringLiteral("/api/v2/interface/contact/editContact");
const QString kPathGetContactListAtPosition
    = QStringLiteral("/api/v2/interface/contact/getContactList/position?proid=%1&pos=%2");
const QString kPathCreatePosition = QStringLiteral("/api/v2/interface/createPosition");
const QString kPathGetPosition = QStringLiteral("/api/v2/interface/getPosition?proid=%1&cj=%2");
const QString kPathDelAllPositions = QStringLiteral("/api/v2/interface/delPosition/all?proid=%1");
// This path and kPathUpdateProWork stop at "?", so the caller appends complete key=value pairs.
// There is no marker, and arg() would leave the text unchanged with a warning.
const QString kPathCreateProWork = QStringLiteral("/api/v2/interface/proj/createProWork?");
// Stops after "=", as kPathDelProWork does: only the value is appended, so "42" gives
// "getProWorkList?pro_id=42" at the end.
const QString kPathGetProWorkList = QStringLiteral("/api/v2/interface/proj/getProWorkList?pro_id=");
const QString kPathDelProWork = QStringLiteral("/api/v2/interface/proj/delProWork?id=");
const QString kPathUpdateProWork = QStringLiteral("/api/v2/interface/proj/updateProWork?");
const QString kPathAddLedgerEntry = QStringLiteral("/api/v2/interface/sytz/add");
const QString kPathEditLedgerEntry = QStringLiteral("/api/v2/interface/sytz/editInfo");
const QString kPathDelLedgerEntry = QStringLiteral("/api/v2/interface/sytz/delInfo");
const QString kPathGetLedgerEntries = QStringLiteral("/api/v2/interface/sytz/getInfo_all");
const QString kPathSaveTable = QStringLiteral("/api/v2/interface/table/saveTable?table_id=%1");
const QString kPathGetAllTemperatures = QStringLiteral("/api/v1/interface/temperature/getAllTem");
const QString kPathObserveWeather = QStringLiteral("/api/v1/interface/weather/getObserveWeather");

const QString kProgramVersion = QStringLiteral("1.0.4.65");

const QString kLoginConnectFailed = QStringLiteral("连接服务器失败");
const QString kLoginEmptyCredentials = QStringLiteral("用户名或者密码不能为空");
const QString kLoginMemberInfoFailed = QStringLiteral("获取用户信息失败");
const QString kPathMemberRegister = QStringLiteral("/member/register.action?importproducts=KVEP");
const QString kPathMemberLostPassword = QStringLiteral("/losepwd/losePassWord.action");

const QString kLoginSettingsFile = QStringLiteral("UserInfo.VKP");
const QString kLoginSettingsModel = QStringLiteral("DB");
const QString kLoginSettingsTable = QStringLiteral("UserLoginSetting");
// The field names are lookup keys for stored data. Changing a spelling, even its case, may leave
// settings saved under the old key unread.
const QString kLoginFieldUserName = QStringLiteral("UserName");
const QString kLoginFieldPassword = QStringLiteral("PassWord");
const QString kLoginFieldSavePassword = QStringLiteral("SavePassWord");
const QString kLoginFieldAutoLogin = QStringLiteral("AutoLogin");
const QString kLoginFieldUserId = QStringLiteral("UserID");
const QString kLoginFieldStandard = QStringLiteral("standard");

// The switch names every enumerator and has no default label, so a compiler that warns about
// unhandled enumerators points here when a service is added. defaultServiceBaseUrl() is built the
// same way and needs its own entry.
QString serviceUrlVariable(YDKService service)
{
    switch (service) {
    case YDKService::Document: return QStringLiteral("YDK_DOCUMENT_SERVICE_URL");
    case YDKService::Weather: return QStringLiteral("YDK_WEATHER_SERVICE_URL");
    case YDKService::Member: return QStringLiteral("YDK_MEMBER_SERVICE_URL");
    case YDKService::MemberSite: return QStringLiteral("YDK_MEMBER_SITE_URL");
    case YDKService::Update: return QStringLiteral("YDK_UPDATE_SERVICE_URL");
    case YDKService::MakerSite: return QStringLiteral("YDK_MAKER_SITE_URL");
    case YDKService::Forum: return QStringLiteral("YDK_FORUM_URL");
    case YDKService::SupportChat: return QStringLiteral("YDK_SUPPORT_CHAT_URL");
    case YDKService::SupportGroup: return QStringLiteral("YDK_SUPPORT_GROUP_URL");
    }
    // Reached only with a value outside the enumerators.
    return {};
}

QString defaultServiceBaseUrl(YDKService service)
{
    // The ports the standalone service double listens on.
    switch (service) {
    case YDKService::Document: return QStringLiteral("http://127.0.0.1:18620");
    case YDKService::Weather: return QStringLiteral("http://127.0.0.1:18621");
    case YDKService::Member: return QStringLiteral("http://127.0.0.1:18622");
    // Served by the member double too; it has no pages, the links only need an address.
    case YDKService::MemberSite: return QStringLiteral("http://127.0.0.1:18622");
    case YDKService::Update: return QStringLiteral("http://127.0.0.1:18623");
    // The maker's pages; the local double's member site stands in for the web site.
    case YDKService::MakerSite: return QStringLiteral("http://127.0.0.1:18622/ydk");
    // A base may itself contain a path, so request paths have to be appended as text.
    // QUrl::resolved() with a path that begins with "/" would drop the "/ydk" part.
    case YDKService::Forum: return QStringLiteral("http://127.0.0.1:18622/ydk/forum");
    case YDKService::SupportChat: return QStringLiteral("http://127.0.0.1:18622/ydk/chat");
    case YDKService::SupportGroup: return QStringLiteral("http://127.0.0.1:18622/ydk/chatgroup");
    }
    return {};
}

QString serviceBaseUrl(YDKService service)
{
    // The temporary Latin-1 array lives until the end of the full expression, so the pointer from
    // constData() stays valid during the lookup.
    QString url = qEnvironmentVariable(serviceUrlVariable(service).toLatin1().constData()).trimmed();
    // An unset, an empty and an all-blank variable are treated alike, so a service cannot be
    // switched off by clearing its variable.
    if (url.isEmpty())
        url = defaultServiceBaseUrl(service);
    // Cuts every trailing slash, not just one: "host/ydk//" becomes "host/ydk". One left over
    // would double up with the slash that starts each path.
    while (url.endsWith(QLatin1Char('/')))
        url.chop(1);
    return url;
}

// Returns a reference to the one shared object, so an assignment through it affects later reads
// everywhere. CYDKHttps reads jsonCallMs as it starts each request; a wait already running keeps
// its old limit.
YDKNetworkTimeouts &networkTimeouts()
{
    // The language guards the first construction against concurrent calls, but not later access to
    // the plain int fields. Change them only while no other thread reads them.
    static YDKNetworkTimeouts timeouts;
    return timeouts;
}
