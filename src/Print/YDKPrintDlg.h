// The print panel of the current tab's table: which sheets, how many copies, the table itself
// and its linked tables, the paper orientation, the preview and the unfolding page setup. It
// prints nothing itself: each table and copy gets a print engine object of its own.
#pragma once

#include <QStringList>
#include <QWidget>
#include <functional>
#include <memory>

class QAxWidget;
class QCheckBox;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QVBoxLayout;
class YDKPrintPageSettingDlg;

class YDKPrintDlg : public QWidget
{
    Q_OBJECT
public:
    YDKPrintDlg(const QString &filePath, const QString &cacheFolder, QAxWidget *control, QWidget *parent);
    ~YDKPrintDlg() override;

    // Takes ownership; every host hands its linked-table paths over once before the run.
    void setLinkTableList(QStringList *list);
    QStringList linkTableList() const { return m_linkTables ? *m_linkTables : QStringList(); }
    // Loads a linked table as opening it in a tab would show it (filled, named), with the
    // configuration part its filling leaves in config. Null for an empty path, and for a missing
    // file after the box "文件不存在"; throws YDKException "文件打开失败" when it cannot be loaded.
    using TableLoader = std::function<std::unique_ptr<QAxWidget>(const QString &path, QByteArray *config)>;
    // Without a loader linked tables print from their files as they are.
    void setLinkedTableLoader(const TableLoader &loader) { m_loader = loader; }
    QString filePath() const { return m_filePath; }
    QString cacheFolder() const { return m_cacheFolder; }

    // The sheet entries the field's text gives: "n" and "a-b" items separated by ",", empty
    // items skipped. false for any other item ("1-2-3", "-", "a"), with entries untouched.
    static bool parseSheetList(const QString &text, QStringList &entries);

    YDKPrintPageSettingDlg *pageSettingPanel() const { return m_pageSetting; }

signals:
    void closeWidget();
    void updateDialogHeight(int delta, int direction);

public slots:
    void closeAllWidget();
    void doConfirm();
    void doClose();
    void setPaperDirect();
    void doOpenPageSettingDlg();
    void doPreview();
    void doPrint();

private:
    void buildForm();
    // The control of a linked table loaded from its file; null for an empty path or a missing
    // file (the box is shown). Throws YDKException "文件打开失败" when it cannot be loaded.
    std::unique_ptr<QAxWidget> linkedTableControl(const QString &path, QByteArray *config);
    int windowHeight() const;
    void keepOrientationsInStep();

    QString m_filePath;
    QString m_cacheFolder;
    QAxWidget *m_control;
    std::unique_ptr<QStringList> m_linkTables;
    TableLoader m_loader;
    QStringList m_sheetList;
    YDKPrintPageSettingDlg *m_pageSetting = nullptr;
    int m_windowHeight = 0;

    QVBoxLayout *m_mainLayout = nullptr;
    QCheckBox *m_pageNumberCheck = nullptr;
    QLineEdit *m_pageNumberEdit = nullptr;
    QCheckBox *m_copiesCheck = nullptr;
    QSpinBox *m_copies = nullptr;
    QCheckBox *m_linkTablesCheck = nullptr;
    QCheckBox *m_currentTableCheck = nullptr;
    QRadioButton *m_landscape = nullptr;
    QRadioButton *m_portrait = nullptr;
    QPushButton *m_printButton = nullptr;
    QPushButton *m_pageSettingButton = nullptr;
    QPushButton *m_previewButton = nullptr;
    QCheckBox *m_advancedCheck = nullptr;
};
