// Everything the program holds in memory about the open project: its list record, overview
// details and contacts. Owned by YDKProject.
#pragma once

#include "GObjectList.h"
#include "YDKProjectRecords.h"

#include <QSharedPointer>

using YDKContactList = GObjectList<YDKContactInfo>;
using YDKContactListPtr = QSharedPointer<YDKContactList>;

class YDKProjectData
{
public:
    explicit YDKProjectData(const YDKProjectInfo &info);
    virtual ~YDKProjectData();

    YDKProjectInfo projectInfo() const { return m_info; }
    YDKProjectDetails projectDetails() const { return m_details; }
    void setProjectDetails(const YDKProjectDetails &details) { m_details = details; }
    // Null until a contact list was set; callers take null as an empty list.
    YDKContactListPtr contacts() const { return m_contacts; }
    void setContacts(const YDKContactListPtr &contacts) { m_contacts = contacts; }

private:
    YDKProjectInfo m_info;
    YDKProjectDetails m_details;
    YDKContactListPtr m_contacts;
};
