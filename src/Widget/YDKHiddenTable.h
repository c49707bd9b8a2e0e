// A table worked on without a tab: its document loaded into a spreadsheet control that has no
// parent and is never shown, with its configuration. Creating request forms, summaries,
// catalogues, stamps and renumbering all load and write back through it.
#pragma once

#include <QByteArray>
#include <QString>

#include <memory>

class QAxWidget;
class YDKCllConfig;
class YDKProject;

class YDKHiddenTable
{
public:
    // Loads the table file at path. A document the control refuses deletes the control and
    // throws YDKException "文件打开失败". The configuration is built with an empty name, so it
    // follows no row or column edit of an open table.
    YDKHiddenTable(YDKProject *project, const QString &path);
    // Closes the document and deletes the control.
    ~YDKHiddenTable();
    YDKHiddenTable(const YDKHiddenTable &) = delete;
    YDKHiddenTable &operator=(const YDKHiddenTable &) = delete;

    QAxWidget *control() const { return m_control.get(); }
    YDKCllConfig *config() const { return m_config.get(); }

    // From now on writeBack stores the configuration as it then is, not the one read.
    void keepConfigChanges() { m_keepConfig = true; }

    // Writes the changed document back through the one save routine: the project's Edit/Cache
    // copy (replacing an older pending one) and the table file, each in one step. false when the
    // control's save or the read-back fails: both files stay as they were.
    bool writeBack();

private:
    YDKProject *m_project;
    QString m_path;
    QByteArray m_configBytes;
    std::unique_ptr<QAxWidget> m_control;
    std::shared_ptr<YDKCllConfig> m_config;
    bool m_keepConfig = false;
};
