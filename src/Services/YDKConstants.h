// The compiled-in constants of the service clients and the project model: the spreadsheet
// control's class id, table-file and folder names, template ids, discipline names, the
// document-service paths, login messages and the keys of the saved login settings.
// The service base URLs are read in one place: serviceBaseUrl().
#pragma once

#include <QString>

extern const QString kCellControlClassId;

extern const QString kTableFileExtension;
extern const QString kOriginalRecordTableId;
extern const QString kOriginalRecordTemplateId;
extern const QString kConcealedWorksTemplateId;
extern const QString kConcealedWorksTemplateName;
extern const QString kInspectionRequestTemplateId;
extern const QString kInspectionRequestTemplateName;

extern const QString kProjectsFolder;
extern const QString kReadFolder;
extern const QString kEditFolder;
extern const QString kEditCacheFolder;
extern const QString kConfigFolder;
extern const QString kAttachmentFolder;
extern const QString kOriginalFolder;
extern const QString kTemplateFolder;
extern const QString kDivisionTreeFilePattern;
extern const QString kTranslationsFolder;

// The seven disciplines, in declaration order.
extern const QString kDisciplineBuilding;
extern const QString kDisciplineInstallation;
extern const QString kDisciplineMunicipal;
extern const QString kDisciplineLandscape;
extern const QString kDisciplineSafety;
extern const QString kDisciplineCivilDefence;
extern const QString kDisciplineEnergySaving;

// Document-service paths ("%n" takes the operation's n-th argument).
extern const QString kPathGetProjList;
extern const QString kPathCreateProject;
extern const QString kPathDelProj;
extern const QString kPathGetProjInfos;
extern const QString kPathUpdateProjInfos;
extern const QString kPathGetProjectTree;
extern const QString kPathCheckProject;
extern const QString kPathUpdateProject;
extern const QString kPathGetTModelTree;
extern const QString kPathCheckName;
extern const QString kPathCopyProject;
extern const QString kPathAddTreeNode;
extern const QString kPathEditTreeNode;
extern const QString kPathDelTreeNode;
extern const QString kPathGetDiyTree;
extern const QString kPathChangeTreeNodeParent;
extern const QString kPathGetProTable;
extern const QString kPathUploadTable;
extern const QString kPathSaveTableRelationsUsr;
extern const QString kPathGetTableRelationsUsr;
extern const QString kPathDownloadTable;
extern const QString kPathDownloadModelTable;
extern const QString kPathDelTable;
extern const QString kPathEditTableName;
extern const QString kPathChangeTableParent;
extern const QString kPathChangeCounter;
extern const QString kPathGetModelRelationUsr;
extern const QString kPathGetModelRelation;
extern const QString kPathUploadAttachment;
extern const QString kPathDownloadAttachment;
extern const QString kPathDeleteAttachment;
extern const QString kPathGetAttid;
extern const QString kPathGetJyp;
extern const QString kPathFindCompanyIdByProId;
extern const QString kPathBindCompanyProject;
extern const QString kPathUnbindCompanyProject;
extern const QString kPathDownloadTechnical;
extern const QString kPathPeriodWeatherAverage; // weather service
extern const QString kPathGetContactList;
extern const QString kPathAddContact;
extern const QString kPathDelContact;
extern const QString kPathEditContact;
extern const QString kPathGetContactListAtPosition;
extern const QString kPathCreatePosition;
extern const QString kPathGetPosition;
extern const QString kPathDelAllPositions;
extern const QString kPathCreateProWork;
extern const QString kPathGetProWorkList;
extern const QString kPathDelProWork;
extern const QString kPathUpdateProWork;
extern const QString kPathAddLedgerEntry;
extern const QString kPathEditLedgerEntry;
extern const QString kPathDelLedgerEntry;
extern const QString kPathGetLedgerEntries;
extern const QString kPathSaveTable;
extern const QString kPathGetAllTemperatures;
extern const QString kPathObserveWeather; // weather service

// The program version the updater, the about box and the user centre show.
extern const QString kProgramVersion;

extern const QString kLoginConnectFailed;
extern const QString kLoginEmptyCredentials;
extern const QString kLoginMemberInfoFailed;
extern const QString kPathMemberRegister;
extern const QString kPathMemberLostPassword;

extern const QString kLoginSettingsFile;
extern const QString kLoginSettingsModel;
extern const QString kLoginSettingsTable;
extern const QString kLoginFieldUserName;
extern const QString kLoginFieldPassword;
extern const QString kLoginFieldSavePassword;
extern const QString kLoginFieldAutoLogin;
extern const QString kLoginFieldUserId;
extern const QString kLoginFieldStandard;

// MemberSite is the member service's web site, whose pages the login window opens. The last four
// are the maker's links that the main window and the about box open in the desktop's browser.
enum class YDKService { Document, Weather, Member, MemberSite, Update, MakerSite, Forum, SupportChat, SupportGroup };

// Base URL of a service, without a trailing "/". Each defaults to the local service double and
// is overridden by its environment variable (YDK_DOCUMENT_SERVICE_URL, YDK_WEATHER_SERVICE_URL,
// YDK_MEMBER_SERVICE_URL, YDK_MEMBER_SITE_URL, YDK_UPDATE_SERVICE_URL, YDK_MAKER_SITE_URL,
// YDK_FORUM_URL, YDK_SUPPORT_CHAT_URL, YDK_SUPPORT_GROUP_URL); read afresh at every call so a
// test can point it elsewhere.
QString serviceBaseUrl(YDKService service);
QString serviceUrlVariable(YDKService service);
QString defaultServiceBaseUrl(YDKService service);

// Every network wait ends after its time-out: JSON calls and file transfers.
constexpr int kJsonCallTimeoutMs = 30 * 1000;
constexpr int kFileTransferTimeoutMs = 10 * 60 * 1000;

struct YDKNetworkTimeouts
{
    int jsonCallMs = kJsonCallTimeoutMs;
    int fileTransferMs = kFileTransferTimeoutMs;
};
// The time-outs in force; tests shorten them, the program keeps the constants.
YDKNetworkTimeouts &networkTimeouts();
