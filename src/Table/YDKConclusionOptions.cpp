/*
 * Maps a conclusion type number to its option text and its cell colour. Both functions are pure
 * lookups that share no state, so a type can have one without the other: type 35 has a colour but
 * no options. A new type therefore needs a look at both the range check and the colour branches.
 */
#include "YDKConclusionOptions.h"

namespace {

// Index 0 holds types 1 and 2, index n - 2 type n from 3 to 34. Blanks inside an option leave
// room for the number or count the user types.
const QString kOptions[] = {
    // 1 and 2
    QStringLiteral("抽查 处，合格 处\n"
                   "共 处，全部检查，合格 处\n"
                   "  处明显不合格，均已整改并复查合格；抽查 处，合格 处\n"
                   "  处明显不合格，均已整改并复查合格；共 处，全部检查，合格 处\n"
                   "/\n"),
    QStringLiteral("检验合格，报告编号  \n检验不合格，报告编号\n/\n"), // 3
    QStringLiteral("检验合格，记录编号  \n检验不合格，记录编号\n/\n"), // 4
    QStringLiteral("检验合格，资料齐全\n检验不合格，资料不全\n/\n"), // 5
    QStringLiteral("试验合格，报告编号\n试验不合格，报告编号\n/\n"), // 6
    QStringLiteral("见证试验合格，报告编号    \n未见证，试验不合格，报告编号\n"), // 7
    QStringLiteral("质量证明文件齐全，试验合格，报告编号\n质量证明文件不全，试验不合格，报告编号\n/\n"), // 8
    QStringLiteral("达到设计强度的   %，符合规定\n达到设计强度的   %，不符合规定\n/\n"), // 9
    QStringLiteral("文件符合规定，资料齐全  \n文件不符合规定，资料不全\n/\n"), // 10
    QStringLiteral("按方案施工，位置符合规定 \n未按方案留置后浇带和浇筑混凝土\n/\n"), // 11
    QStringLiteral("质量证明文件齐全，通过进场验收\n质量证明文件不全，未通过进场验收\n/\n"), // 12
    QStringLiteral("齐全\n与清单不符\n/\n"), // 13
    QStringLiteral("质量证明文件齐全，检验合格，报告编号\n质量证明文件不全，检验不合格，报告编号\n/\n"), // 14
    QStringLiteral("质量证明文件齐全，记录齐全\n质量证明文件不全，记录不全\n/\n"), // 15
    QStringLiteral("种类、规格与设计相符，质量证明文件齐全\n种类、规格与设计不符，文件不全\n/\n"), // 16
    QStringLiteral("复试合格，通过进场检验\n复试不合格，未通过进场检验\n/\n"), // 17
    QStringLiteral("齐全有效\n不齐全\n/\n"), // 18
    QStringLiteral("符合图纸要求\n不符合要求\n/\n"), // 19
    QStringLiteral("检验合格，测量记录编号\n检验不合格\n/\n"), // 20
    QStringLiteral("试运行合格，记录编号为\n试运行不合格，记录编号为\n/\n"), // 21
    QStringLiteral("设备外观无明显损坏\n设备外观有明显的损坏\n/\n"), // 22
    QStringLiteral("内容相符\n不相符\n/\n"), // 23
    QStringLiteral("分开设置，接地电阻      ，测量记录编号   \n未分开设置\n/\n"), // 24
    QStringLiteral("试验合格，质量证明文件齐全\n试验不合格，质量证明文件不全\n/\n"), // 25
    QStringLiteral("功能符合设计要求，试运行记录编号  \n功能不符合设计要求，试运行记录编号\n/\n"), // 26
    QStringLiteral("具备安全专用产品销售许可证，编号为  \n无安全专用产品销售许可证\n/\n"), // 27
    QStringLiteral("连续运行满120h，符合规定\n未连续运行120h，不符合规定\n/\n"), // 28
    QStringLiteral("重新开始计时，连续运行满120h\n未连续运行120h，不符合规定\n/\n"), // 29
    QStringLiteral("电阻值      MΩ，试验合格，报告编号 \n电阻值      MΩ，试验不合格，报告编号\n/\n"), // 30
    QStringLiteral("√\n×\n/\n"), // 31
    QStringLiteral("%\n/\n"), // 32
    QStringLiteral("所查项目全部合格\n    个项目不合格\n"), // 33
    QStringLiteral("验收合格\n验收不合格\n"), // 34
};

} // namespace

QString conclusionOptions(int type)
{
    // Keeps the index inside the table, which has no entry for 0, negative types or anything above
    // 34.
    if (type < 1 || type > 34)
        return QString();
    // Types 1 and 2 share entry 0, so later types sit two places lower: type 3 reads entry 1 and
    // type 34 reads entry 32.
    return kOptions[type <= 2 ? 0 : type - 2];
}

int conclusionCellColor(int type)
{
    // Types 1 and 2 offer the same options but are told apart by colour.
    if (type == 1)
        return 0xACD698;
    if (type == 2)
        return 0x86DEFD;
    // Both bounds belong to the group: 15 and 30 get this colour, while 14 and 31 fall through to
    // white.
    if (type >= 15 && type <= 30)
        return 0xF3BCD5;
    if (type == 33 || type == 34)
        return 0xC0BCFB;
    if (type == 35)
        return 0xDFC891;
    // White covers the rest, here types 3 to 14, 31, 32 and any number outside the known ones.
    return 0xFFFFFF;
}
