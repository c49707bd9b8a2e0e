// What the backstage project lists (open, link) share beside their tables: the busy panel shown
// while the list loads, the empty panel of a user without projects, and the date a row shows.
#pragma once

#include <QString>

class QWidget;
class YDKCustomWaitingBox;
struct YDKProjectInfo;

// "loadProgressWidget": the waiting box ("waitingBox", 40 x 40, returned through waitingBox)
// beside "正在加载...".
QWidget *createLoadProgressPanel(QWidget *parent, YDKCustomWaitingBox **waitingBox);
// "loadNoProjWidget": the empty picture over "您目前没有工程" and "请前往新建界面创建工程".
QWidget *createNoProjectPanel(QWidget *parent);
// The last update's date (yyyy-MM-dd), or the creation's for a record added while the program
// runs (a copy or a new project), which has no update time.
QString projectRowDate(const YDKProjectInfo &info);
