// The open project: owns its YDKProjectData.
#pragma once

#include "YDKProjectRecords.h"

class YDKProjectData;

class YDKProject
{
public:
    explicit YDKProject(const YDKProjectInfo &info);
    virtual ~YDKProject();
    // Copying is ruled out because m_data is an owning raw pointer: two copies would delete the
    // same data twice.
    YDKProject(const YDKProject &) = delete;
    YDKProject &operator=(const YDKProject &) = delete;

    YDKProjectData *projectData() const { return m_data; }

private:
    YDKProjectData *m_data;
};
