// The ribbon a project window builds before its table page: the start page with its six groups,
// then the pages the ribbon objects fill.
#pragma once

#include "RibbonBar.h"
#include "RibbonGroup.h"
#include "RibbonPage.h"

#include <memory>

inline std::unique_ptr<ribbon::RibbonBar> makeWorkspaceRibbon()
{
    auto bar = std::make_unique<ribbon::RibbonBar>();
    ribbon::RibbonPage *start = bar->addPage(QStringLiteral("开始"));
    for (const char *caption : {"工程信息", "表格操作", "字体对齐", "表格设置", "打印查找", "工具"})
        start->addGroup(QString::fromUtf8(caption));
    for (const char *caption : {"工程信息", "表格", "编辑", "工具"})
        bar->addPage(QString::fromUtf8(caption));
    return bar;
}
