/*
 * Creates the project's data on construction and frees it on destruction.
 */
#include "YDKProject.h"

#include "YDKProjectData.h"

YDKProject::YDKProject(const YDKProjectInfo &info)
    : m_data(new YDKProjectData(info))
{
}

YDKProject::~YDKProject()
{
    delete m_data;
}
