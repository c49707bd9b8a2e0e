// The page setup of a table: print options, margins, centring, orientation, printer, paper and
// the three-part header and footer. It reads one spreadsheet control's settings when built and
// writes them back on "确认": the preview's control (then copied into the table and the pages
// rebuilt) or, embedded in the print dialog, the tab's own control.
#pragma once

#include "YDKWidget.h"

class QAxWidget;
class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QTabWidget;
class QTextEdit;
class GFontListEx;
class RVNCustomLineEdit;
class YDKCustomComboBox;
class YDKPrintPreviewDlg;

class YDKPrintPageSettingDlg : public YDKWidget
{
    Q_OBJECT
public:
    // Exactly one of preview and control is given; with a preview its previewControl() is edited.
    YDKPrintPageSettingDlg(YDKPrintPreviewDlg *preview, QAxWidget *control, QWidget *parent);
    ~YDKPrintPageSettingDlg() override;

    // The editor the insert check boxes act on.
    QTextEdit *currentEditor() const { return m_current; }

signals:
    void closeWidget();

public slots:
    void doConfirm();
    void doChangePaper(const QString &printer);
    void setPageNum();
    void setTime();
    void setDate();
    void setPageCount();
    void setTableName();
    void closeAllWidget();
    void doCancel();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QWidget *buildContentTab();
    QWidget *buildPrinterTab();
    QWidget *buildHeaderTab();
    QTextEdit *newEditor(const QString &name, const QString &mark, const QString &colour);
    void loadSettings();
    void loadParts(const QString &joined, QTextEdit *const editors[3]);
    QStringList partsOf(QTextEdit *const editors[3]) const;
    QAxWidget *editedControl() const;
    void syncInsertChecks();
    void toggleCode(QCheckBox *box, const QString &code);
    void dropPlaceholder(QTextEdit *editor, int at, int removed, int added);

    YDKPrintPreviewDlg *m_preview;
    QAxWidget *m_control;
    QTextEdit *m_current = nullptr;
    bool m_droppingPlaceholder = false;
    GFontListEx *m_fontList = nullptr;

    QTabWidget *m_tabs = nullptr;
    QPushButton *m_confirm = nullptr;
    QCheckBox *m_singleColor = nullptr;
    QCheckBox *m_cellLines = nullptr;
    QCheckBox *m_backImage = nullptr;
    QDoubleSpinBox *m_top = nullptr;
    QDoubleSpinBox *m_bottom = nullptr;
    QDoubleSpinBox *m_left = nullptr;
    QDoubleSpinBox *m_right = nullptr;
    QCheckBox *m_vAlign = nullptr;
    QCheckBox *m_hAlign = nullptr;
    QRadioButton *m_landscape = nullptr;
    QRadioButton *m_portrait = nullptr;
    YDKCustomComboBox *m_printers = nullptr;
    YDKCustomComboBox *m_papers = nullptr;
    RVNCustomLineEdit *m_headSpace = nullptr;
    QTextEdit *m_header[3] = {nullptr, nullptr, nullptr};
    QTextEdit *m_footer[3] = {nullptr, nullptr, nullptr};
    QCheckBox *m_pageNum = nullptr;
    QCheckBox *m_time = nullptr;
    QCheckBox *m_date = nullptr;
    QCheckBox *m_pageCount = nullptr;
    QCheckBox *m_tableName = nullptr;
    QSpinBox *m_startPage = nullptr;
};
