#include "YDKProjectData.h"

YDKProjectData::YDKProjectData(const YDKProjectInfo &info)
    : m_info(info)
{
}

YDKProjectData::~YDKProjectData() = default;
