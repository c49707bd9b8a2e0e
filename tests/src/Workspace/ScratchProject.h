// A bare project (user "u", project "p") for a workspace page, its program folder the test's
// scratch folder.
#pragma once

#include "ProgramFolder.h"
#include "YDKProject.h"

#include <QTemporaryDir>
#include <memory>

inline std::unique_ptr<YDKProject> scratchProject(const QTemporaryDir &folder)
{
    platform::setProgramFolderOverride(folder.path());
    YDKProjectInfo info;
    info.userId = QStringLiteral("u");
    info.proId = QStringLiteral("p");
    return std::make_unique<YDKProject>(info);
}
