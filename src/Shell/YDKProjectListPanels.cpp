/*
 * Builds two self-contained panels for the project lists and formats the date of a row. Each panel
 * function creates a widget under the given parent, with its labels and layouts owned by the
 * panel, and leaves showing or hiding it to the caller. The object names allow the parts to be
 * found or styled from outside.
 */
#include "YDKProjectListPanels.h"

#include "YDKCustomWaitingBox.h"
#include "YDKProjectRecords.h"

#include <QFont>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

// The returned panel belongs to parent, or to the caller if parent is null. The box handed out is
// borrowed: it lives inside the panel and must not be used after the panel is gone.
QWidget *createLoadProgressPanel(QWidget *parent, YDKCustomWaitingBox **waitingBox)
{
    auto *panel = new QWidget(parent);
    panel->setObjectName(QStringLiteral("loadProgressWidget"));
    auto *layout = new QVBoxLayout(panel);
    auto *line = new QHBoxLayout;
    line->addSpacing(124);
    // The waiting box covers its parent, so it gets one of its own size.
    auto *holder = new QWidget(panel);
    holder->setFixedSize(40, 40);
    auto *box = new YDKCustomWaitingBox(holder);
    box->setObjectName(QStringLiteral("waitingBox"));
    box->setFixedSize(40, 40);
    auto *tip = new QLabel(QStringLiteral("正在加载..."), panel);
    tip->setObjectName(QStringLiteral("labelWaitingTip"));
    QFont tipFont = tip->font();
    tipFont.setPointSize(10);
    tip->setFont(tipFont);
    tip->setStyleSheet(QStringLiteral("QLabel{color: #585858;}"));
    line->addWidget(holder);
    line->addWidget(tip);
    line->addStretch();
    layout->addLayout(line);
    // Takes up the spare height, keeping the waiting line at the top of the panel.
    layout->addStretch();
    // The output pointer is optional; a caller that does not need the box passes null.
    if (waitingBox)
        *waitingBox = box;
    return panel;
}

QWidget *createNoProjectPanel(QWidget *parent)
{
    auto *panel = new QWidget(parent);
    panel->setObjectName(QStringLiteral("loadNoProjWidget"));
    auto *layout = new QVBoxLayout(panel);
    auto *pictureLine = new QHBoxLayout;
    pictureLine->addSpacing(24);
    auto *picture = new QLabel(panel);
    picture->setObjectName(QStringLiteral("label_2"));
    picture->setFixedSize(164, 160);
    picture->setStyleSheet(QStringLiteral("QLabel{image: url(:/res/Images/empty.png); background: transparent;}"));
    pictureLine->addWidget(picture, 0, Qt::AlignCenter);
    layout->addLayout(pictureLine);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(6);
    auto *none = new QLabel(QStringLiteral("您目前没有工程"), panel);
    none->setObjectName(QStringLiteral("label_3"));
    auto *hint = new QLabel(QStringLiteral("请前往新建界面创建工程"), panel);
    hint->setObjectName(QStringLiteral("label_4"));
    for (QLabel *label : {none, hint}) {
        label->setFont(QFont(QStringLiteral("微软雅黑"), 14));
        label->setStyleSheet(QStringLiteral("QLabel{color: #A6ADB2; background: transparent;}"));
        label->setMinimumSize(120, 40);
        texts->addWidget(label);
    }
    // The first text sits at the bottom of its label and the second at the top of its own, so the
    // two read as one block around the 6 pixel gap.
    none->setAlignment(Qt::AlignBottom | Qt::AlignHCenter);
    none->setWordWrap(true);
    hint->setAlignment(Qt::AlignTop | Qt::AlignHCenter);
    layout->addLayout(texts);
    layout->addStretch();
    return panel;
}

// An update time of 2024-03-05 14:30 gives "2024-03-05", whatever the creation date is. With a
// null update time the creation date is used, and if that is null as well the result is an empty
// string.
QString projectRowDate(const YDKProjectInfo &info)
{
    const QDateTime &time = info.update_date.isValid() ? info.update_date : info.createDateStr;
    return time.date().toString(Qt::ISODate);
}
