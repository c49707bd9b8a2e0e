// The open project: lays out its folders below the program folder and owns its
// YDKProjectData. The application shell creates one when a project is opened and deletes it
// when the project is closed; the paths never change in between, so other threads (the
// table-upload thread) may read them.
#pragma once

#include "YDKProjectRecords.h"
#include "YDKProjectSource.h"

class YDKProjectData;

class YDKProject : public YDKProjectSource
{
public:
    // Builds the paths from the record's userId and proId and creates the eight folders
    // (user, project, Read, Edit, Edit/Cache, config, attFile, orignal); a folder that cannot
    // be created is not reported, later file operations in it fail in their own way.
    // A record whose ids do not pass the name rule gets no folder and empty paths: openers
    // check acceptsIds() first.
    explicit YDKProject(const YDKProjectInfo &info);
    virtual ~YDKProject();
    YDKProject(const YDKProject &) = delete;
    YDKProject &operator=(const YDKProject &) = delete;

    // Whether the record's user and project ids may become folder names (one log line when not).
    static bool acceptsIds(const YDKProjectInfo &info);

    YDKProjectData *projectData() const { return m_data; }

    // Folder paths, each ending with "/".
    QString userPath() const { return m_userPath; }
    QString projectPath() const { return m_projectPath; }
    QString readPath() const { return m_readPath; }
    QString editPath() const { return m_editPath; }
    QString cachePath() const { return m_cachePath; }
    QString configPath() const { return m_configPath; }
    QString attFilePath() const { return m_attFilePath; }
    QString orignalPath() const { return m_orignalPath; }
    // The upload queue's folder for a table file, or empty: a table outside the Edit folder
    // (an original-record table in "orignal") is saved in place only and never uploaded.
    QString cacheFolderFor(const QString &tablePath) const;

    bool hasProjectValues() const override { return m_data != nullptr; }
    YDKProjectInfo projectValuesInfo() const override;
    YDKProjectDetails projectValuesDetails() const override;
    YDKContactListPtr projectValuesContacts() const override;

    // Tables are saved by the table controller; there is nothing to do here.
    bool save() { return true; }

private:
    YDKProjectData *m_data;
    QString m_userPath;
    QString m_projectPath;
    QString m_readPath;
    QString m_editPath;
    QString m_cachePath;
    QString m_configPath;
    QString m_attFilePath;
    QString m_orignalPath;
};
