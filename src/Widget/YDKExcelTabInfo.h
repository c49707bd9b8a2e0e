// One open tab of the table container: which file it shows and the objects that show it. A
// plain value record: copies share the pointers and destroying one deletes nothing.
#pragma once

#include <QString>
#include <QStringList>

class QAxWidget;
class QHBoxLayout;
class QWidget;
class RVNNetScapeSplitterEx;
class YDKCllWidget;

struct YDKExcelTabInfo
{
    // Full path of the table file (Edit-folder table, template or imported file).
    QString filePath;
    QString filePath2;
    // The table identifier: the file name without folder and extension.
    QString tableName;
    // The table's name as the project tree shows it (the tab's caption before any shortening).
    QString name;
    QAxWidget *ocx = nullptr;
    YDKCllWidget *cllWidget = nullptr;
    QHBoxLayout *attachmentLayout = nullptr;
    QWidget *attachmentWidget = nullptr;
    RVNNetScapeSplitterEx *splitter = nullptr;
    // A cell changed since the table was loaded or last saved.
    bool modified = false;
    // The control's change count once the table was opened: what the opening itself wrote (the
    // form's marks, fitted fonts) is no change of the user's, and the file need not take it.
    qulonglong openedChanges = 0;
    bool constructionLog = false;
    // The read-only template preview, always tab 0, captioned "预".
    bool isTemplate = false;
    bool importedFile = false;
    // The tab previews an attachment: shown, never edited.
    bool isAttachmentPreview = false;
    // Identifiers of the related tables in button order; empty unless there are two or more.
    QStringList relationTables;
};
