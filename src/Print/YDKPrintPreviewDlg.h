// The print engine of one table: saves the document of the table's open control (the source
// control) into the table file and its upload-cache copy, loads the file into a hidden preview
// control that is fitted to the paper sheet by sheet and does all printing, and builds one page
// view per sheet showing its printed pages. Shown in a dialog it is the print preview with its
// tool bar; a hidden object only prints.
#pragma once

#include <QList>
#include <QMainWindow>
#include <QString>
#include <functional>
#include <memory>

class CellPrintLayout;
class QAxWidget;
class QComboBox;
class QHBoxLayout;
class QLabel;
class QScrollArea;
class QVBoxLayout;
class YDKPaperWidget;

class YDKPrintPreviewDlg : public QMainWindow
{
    Q_OBJECT
public:
    // Saves the source control into tablePath (and cacheFolder + its file name; an empty cache
    // folder keeps no copy), then loads and fits every sheet. A missing table file or an empty
    // path saves nothing and leaves the engine without a preview control: no page views, a
    // total of 0, and printing does nothing. Throws YDKException "文件保存失败" when the source
    // cannot be saved (below it the folder, the cause and what to do, when the system gave a
    // cause) and "文件打开失败" when the table file cannot be read or loaded; the
    // table file and its cache copy are then unchanged. The host becomes the parent. config,
    // when given, is the configuration part saved with the document (a table filled as its tab
    // fills it carries the filling's part); otherwise the table file's own part is kept.
    YDKPrintPreviewDlg(const QString &tablePath, const QString &cacheFolder, QAxWidget *source, QWidget *host,
        const QByteArray *config = nullptr);
    ~YDKPrintPreviewDlg() override;

    // The control that prints and that the page setup edits; null when the table file was
    // missing.
    QAxWidget *previewControl() const { return m_preview.get(); }
    // The control of the table's tab, which the page setup also gives its print options.
    QAxWidget *sourceControl() const { return m_source; }
    // Copies the print settings of the preview control into the source control and saves the
    // table file again (throws as the constructor does). Nothing without a preview control.
    void copyPrintSettings();
    // Reloads the preview control from the table file and builds every page view again.
    void rebuildPages();

    // Every fitting step below on one sheet, in order, up to rows: what a print does to it.
    void fitSheet(QAxWidget *control, int sheet, int rows);
    // Page fitting of one sheet, in the order buildSheetPage runs them: entries into the sheet's
    // print layout (CellPrintLayout). Each size or font change goes to the given control and
    // then, with the same values, to the preview control; the moves of floating images stay on
    // the given control. Sums of 0 leave sizes unchanged.
    void widenColumnsForText(QAxWidget *control, int sheet);
    void shrinkFontsToWidth(QAxWidget *control, int sheet);
    // flags: FitColumns and/or FitRows; rows run from rowBeforeFirst + 1 to lastRow.
    enum FitFlag { FitRows = 1, FitColumns = 8 };
    void fitSheetToPage(QAxWidget *control, int sheet, int rowBeforeFirst, int lastRow, int flags);
    // Both return the new total in pixels and leave what rounding freed as the column or row slack.
    int fitColumnsToPage(QAxWidget *control, int sheet);
    int fitRowsToPage(QAxWidget *control, int sheet, int rowBeforeFirst, int lastRow);
    void spreadColumnSlack(QAxWidget *control, int sheet);
    void balanceRowHeights(QAxWidget *control, int sheet);
    // The balancing sets heights in pixels, whose rounding can leave the sheet a little longer
    // than its page, so a last row would print alone on a second page: a sheet longer or wider
    // than the printable area is shrunk to it once more.
    void keepSheetOnPage(QAxWidget *control, int sheet, int lastRow);
    static bool isRowBlank(QAxWidget *control, int row, int sheet);
    struct MergeRange
    {
        int col = 0, row = 0, firstCol = 0, firstRow = 0, lastCol = 0, lastRow = 0;
    };
    // The merged range holding the cell on the control's current sheet (the cell alone if none).
    static MergeRange getMergeRange(QAxWidget *control, int col, int row);

    // A control loaded with the document of the table file at path, its headings hidden and its
    // formulas unprotected, for printing; config receives the configuration part. Null for an
    // empty path, and for a missing file after the box "文件不存在" (parent boxParent). Throws
    // YDKException "文件打开失败" when the document does not load.
    static std::unique_ptr<QAxWidget> loadTableControl(
        const QString &path, QWidget *boxParent, QByteArray *config = nullptr);

    // The cells whose text will not print whole, one line each (table, sheet, cell and the
    // text's beginning), over the sheets a print of sheetList (null: every sheet) sends.
    QStringList cutCellLines(const QStringList *sheetList = nullptr) const;
    // The same lines of a print control's sheets, under the table name given.
    static QStringList cutCellLines(QAxWidget *control, const QString &table, const QList<int> &sheets);
    // The table's name as the project shows it, from the source control; "&N" prints it.
    QString tableName() const { return m_tableName; }

    // A copy of what the control shown holds (unsaved edits included), prepared as a print loads
    // a table file and every sheet fitted as a print fits it, with no page view: the control the
    // exports write from. tableName is what "&N" prints. Paper: as it prints (the sheets'
    // colours cleared); PageCounts: only fitted, for counting its pages. Throws YDKException
    // "文件打开失败" when the document cannot be taken over.
    enum class Purpose { Paper, PageCounts };
    static std::unique_ptr<QAxWidget> loadFitted(QAxWidget *shown, const QString &tableName, Purpose purpose);

    // --- Test and inspection hooks -------------------------------------------------------------
    const QList<YDKPaperWidget *> &paperWidgets() const { return m_paperWidgets; }
    int totalPages() const { return m_totalPages; }
    int columnSlack() const;
    int rowSlack() const;
    void setSlacks(int column, int row);
    double widthRatio() const { return m_widthRatio; }
    QString currentPageText() const;
    QString totalPagesText() const;
    QString zoomText() const;
    QComboBox *zoomBox() const { return m_zoomBox; }

signals:
    void closeWidget();

public slots:
    void printPageSettingClick();
    void doAmplifyOrNarrow(const QString &zoom);
    // Prints every sheet, then closes the window; withBox ends with the one message of the print
    // since YDKPrintedPdfNotice::startPrint(): the sent box only when every job reached its
    // printer.
    void doPrint(bool withBox);
    void doPrint();
    // The window's "打印": asks first when cells will not print whole, prints every sheet and
    // ends with the one message of the print.
    void printFromWindow();
    void showPrintSucInfo();
    // The modal box "表格已成功发送至打印机", for every print road that tells a sent print.
    static void showSentBox(QWidget *parent);
    // Entries are sheet numbers from 1 as text; an entry that is not such a number, or names a
    // sheet labelled "填写说明" or "填表说明", prints nothing.
    void doPrintSheetList(QStringList &sheets);
    void updatePageLabel(int page);

private:
    void saveSourceToTableFile();
    // Sheet indices a print of the list sends, in order (every sheet without a list).
    QList<int> sheetsToPrint(const QStringList *sheetList) const;
    void loadPreviewControl();
    // Only the fitted preview control, for loadFitted: no window, tool bar or page view.
    YDKPrintPreviewDlg(QAxWidget *shown, const QString &tableName, bool forPaper);
    // A new control given its document by read (false: none), prepared for printing as
    // loadTableControl prepares it; throws YDKException "文件打开失败" when read fails.
    static std::unique_ptr<QAxWidget> preparedControl(const std::function<bool(QAxWidget *)> &read);
    // loadTableControl on the table path, keeping its configuration part.
    std::unique_ptr<QAxWidget> loadControl();
    // The fitting steps on the preview control itself.
    void fitSheet(int sheet);
    void buildSheetPage(int sheet);
    void clearSheetColours(QAxWidget *control, int sheet);
    void clearPages();
    void createToolBar();
    void createPageArea();
    void applyZoom();
    void replacePageArea();
    void buildAllPages();
    // The layout, its changes mirrored on the preview control where control is another one.
    CellPrintLayout &layoutFor(QAxWidget *control);

    QString m_tablePath;
    QString m_cacheFolder;
    QAxWidget *m_source;
    std::unique_ptr<QAxWidget> m_preview;
    QString m_tableName;
    bool m_tableNameRead = false;
    QByteArray m_config;
    bool m_configRead = false;
    QList<YDKPaperWidget *> m_paperWidgets;
    QAxWidget *m_shown = nullptr; // copied instead of loading the table file
    bool m_withPages = true;
    bool m_forPaper = true;
    QWidget *m_content = nullptr;
    QScrollArea *m_scrollArea = nullptr;
    QComboBox *m_zoomBox = nullptr;
    QLabel *m_currentPageLabel = nullptr;
    QLabel *m_totalPagesLabel = nullptr;
    QLabel *m_zoomLabel = nullptr;
    int m_margins[4] = {0, 0, 0, 0};
    double m_widthRatio = 96.0 / 254.0;
    QVBoxLayout *m_pageViewLayout = nullptr;
    QWidget *m_host;
    int m_totalPages = 0;
    std::unique_ptr<CellPrintLayout> m_layout; // keeps the slacks one fitting step leaves the next
};
