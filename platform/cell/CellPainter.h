// Draws a sheet's cells for the screen view and the printed page alike: fills, cell pictures,
// check boxes, text, merged blocks and borders, so a sheet looks the same on both. On screen,
// lines, insets and check boxes are whole device pixels at any zoom, the view grid owns each
// cell's last pixel row and column, and single-line texts are laid out once and reused. On paper
// everything scales with the print scale, print-hidden cells leave no ink, and single colour
// prints black text and lines without fills and with grey pictures.
#pragma once

#include <QFont>
#include <QHash>
#include <QImage>
#include <QLineF>
#include <QMap>
#include <QRawFont>
#include <QRectF>
#include <QStaticText>
#include <QStringList>
#include <QVector>

#include <functional>
#include <limits>
#include <list>
#include <memory>
#include <optional>

struct Cell;
class CellSheet;
class CellWorkbook;
class QPaintDevice;
class QPainter;
struct CellFormat;
struct CellRange;

// The glyphs of characters in a font's two raw fonts, and the advances of glyphs before the
// glyph that follows them (kerned) or before none, as far as they were looked up.
struct CellGlyphMaps
{
    QHash<ushort, quint32> glyphs[2];
    QHash<quint64, qreal> advances[2];
};

// The glyphs of laid-out texts, kept together: a text refers to its part by position, so
// thousands of texts come and go without an allocation each.
struct CellGlyphStore
{
    QVector<quint32> glyphs;
    QVector<QPointF> positions;
};

// The part of a glyph store one font of a text takes; count 0 when the text uses no glyph of it.
struct CellGlyphSpan
{
    std::optional<QRawFont> font;
    int start = 0, count = 0;
};

// One shown row or column: its sheet index, start and size in painter units.
struct CellLine
{
    int index = 0;
    double pos = 0, size = 0;
};

// The shown rows and columns, in order, and which of their cells lie in a merged block.
struct CellGrid
{
    QVector<CellLine> cols, rows;
    QVector<int> blocks; // per shown cell, row by row: its merged block or -1
    QVector<int> near; // the merged blocks that reach the shown cells or the cells around them

    void findBlocks(const CellSheet &s);
    // The merged block of shown cell (cs, rs), or of sheet cell (c, r) when it is not shown.
    int blockAt(const CellSheet &s, int cs, int rs, int c, int r) const;
};

class CellPainter
{
public:
    enum Target { Screen, Paper };
    // Where the box of a check cell drawn at cell lies on screen (the view's hit test uses it).
    static QRect checkBoxOnScreen(const QRect &cell);
    // The workbook must outlive the painter.
    CellPainter(const CellWorkbook &book, Target target);
    ~CellPainter();
    CellPainter(const CellPainter &) = delete;
    CellPainter &operator=(const CellPainter &) = delete;

    // The zoom on screen, the print scale on paper: sizes in the sheet are multiplied by it.
    void setScale(double scale) { m_scale = scale; }
    // Paper only: black text and lines, no fills, grey pictures.
    void setMono(bool mono);
    // Texts too large for their cells are shown and printed smaller, wrapped where a line may
    // break (the default), or cut. On screen a cut text's cell is marked.
    void setFitTexts(bool fit) { m_fitTexts = fit; }
    // The least size a fitted text is printed at, in points on paper.
    static constexpr double PaperFloorPoints = 6;
    // Tests only: another least size (a check that it catches smaller texts lowers it).
    void setTextFloor(double points) { m_floor = points; }
    // Whether the cell's text shows whole in a cell of that size (in the painter's units), or is
    // cut at the cell's edge. Fits are measured at one resolution whatever the device, so the
    // device only keeps the signature its callers use.
    // hashed, when given, tells whether a value that cannot stand whole prints as "###".
    // points, when given, receives the size the text is fitted at (0 for a cell with no text).
    bool printsWhole(const QRectF &full, const Cell &cell, const QPaintDevice *device = nullptr, bool *hashed = nullptr,
        double *points = nullptr);
    // Screen: what paper does with the texts of the sheet shown, by their cells' keys (cellKey of
    // a block's top-left cell). A cell paper cuts is marked, a value paper prints as "###" shows
    // so, and any other text is shown whole however small it must be: the screen cuts exactly
    // what paper cuts. Null: not known yet; the screen then fits on its own.
    // Where paper's size of a text (points, at the sheet's own scale: the print's scale taken out)
    // reads well at the zoom, the screen draws the text at that size.
    enum PaperVerdict { PrintsWhole = 0, PrintsCut = 1, PrintsHashed = 2 };
    struct PaperText
    {
        int verdict = PrintsWhole;
        double points = 0; // 0: not known
        // The lines paper prints (empty: not known; the screen then breaks the text on its own)
        // and their height and ascent, in sheet pixels at the sheet's own scale.
        QStringList lines;
        double lineHeight = 0, ascent = 0;
        QString text; // the cell's text the lines were laid out from
        // The size paper starts the text from, before fitting it into its cell, had no column
        // been widened for a text (points at the sheet's own scale; 0: not known). The screen,
        // whose columns keep their widths, draws paper's lines from this size.
        double start = 0;
        // Paper's column is wider than the sheet's own for another cell's text: the screen
        // breaks this text's lines in its own cell.
        bool ownLines = false;
    };
    // Paper: the text of a cell of that size as it prints: its verdict, size (points on paper),
    // lines, and their height and ascent in the painter's units. Verdict PrintsWhole and no lines
    // for a cell that prints no text.
    PaperText paperFit(const QRectF &full, const Cell &cell);
    // Columns a sheet defines equally wide come off the page's rounding a few tenths of a
    // millimetre apart. Whether a value stands whole at the least size is decided in the widest
    // column within that reach of its own, so readings of one length print alike in all of
    // them; in a narrower one the value takes that much of its cell's insets. Paper only, in the
    // painter's units; set for each cell fitted (0: none).
    void setValueSlack(double units) { m_valueSlack = units; }
    // The slack of the block of columns c1..c2 of a sheet, in its tenths of a millimetre.
    static double valueSlack(const CellSheet &sheet, int c1, int c2);
    static constexpr int ValueReachTenths = 5;
    void setPaperVerdicts(const QHash<quint64, PaperText> *verdicts) { m_paperVerdicts = verdicts; }
    // The least size a text reads well at on screen, in the view's points (8 pixels).
    static constexpr double LegibleScreenPoints = 6;
    // Tests only: the size each text painted is drawn at, by its cell's key (null: none kept).
    void setShownSizes(QHash<quint64, double> *sizes) { m_shownSizes = sizes; }
    // Tests only: the lines each text painted is drawn in, by its cell's key (null: none kept).
    void setDrawnLines(QHash<quint64, QStringList> *lines) { m_drawnLines = lines; }
    static quint64 cellKey(int col, int row) { return (quint64(quint32(row)) << 32) | quint32(col); }
    // Painter units of one sheet pixel at the current scale.
    double sheetPixel() const;

    struct Font
    {
        QFont font;
        int height = 0;
        quint64 key = 0;
        // Screen only: the font the text layout draws with and the one it takes Chinese
        // characters from when that lacks them; invalid where they do not place texts as it does.
        QRawFont raw[2];
        std::shared_ptr<CellGlyphMaps> glyphs; // with raw: its characters' glyphs
        // Paper: a bold asked of a face without a bold of its own is made up by drawing its
        // glyphs a second time this far to the right (half the font's line width); 0 otherwise.
        double madeUpBold = 0;
    };
    // A font of the workbook's table at points (already scaled) for a device; no device means
    // fallback's resolution.
    const Font &font(int index, double points, int style, const QPaintDevice *device);
    const Font &cellFont(const CellFormat &format, const QPaintDevice *device);
    int fontCount() const { return int(m_fonts.size()); }
    // Screen: one line of text in font (a font of the view's own, not the table's), centred in
    // box as QPainter::drawText(box, Qt::AlignCenter, text) draws it, laid out once and reused.
    void paintLabel(QPainter &p, const QRect &box, const QString &text, const QFont &font);
    // Forgets the fonts and the laid-out texts that use them.
    void clearFonts();
    // A picture of the workbook decoded once, grey in single colour; null when there is none.
    const QImage &picture(int index);
    // The picture as it floats over the cells, on screen and on paper alike: its white left out,
    // so a stamp or signature scanned without transparency lays down only its ink and never a
    // white box over the values under it.
    const QImage &floatPicture(int index);
    // Screen: the picture at size, scaled down by averaging, so no line of it is lost between
    // pixels; the picture itself at its own size. The scaled pictures are kept by picture and
    // size, the least recently shown going first once they take more than ShownPictureBytes or
    // than three times the device painted last (a screen's cells hold its pictures, so a screen
    // and what a scroll or a zoom brings in stay).
    const QImage &shownPicture(int index, const QSize &size);
    static constexpr qint64 ShownPictureBytes = 16 << 20;
    // Tests only: how many pictures were scaled for the screen so far.
    int pictureScalings() const { return m_pictureScalings; }
    // Tests only: the bytes of the scaled pictures kept, counted on the pictures themselves.
    qint64 shownPictureBytes() const;

    // The shown cells outside merged blocks, then every block that reaches the grid, each block
    // at blockRect (its whole extent, which may run beyond the grid).
    void paintCells(QPainter &p, const CellSheet &s, const CellGrid &grid,
        const std::function<QRectF(const CellRange &)> &blockRect);
    // One cell whose lines run from full's left and top edges to its right and bottom ones.
    void paintCell(QPainter &p, const QRectF &full, const Cell &cell);
    void paintBorders(QPainter &p, const CellSheet &s, const CellGrid &grid);

    // Screen: ages the laid-out texts a slice per paint: at least count of them, and a quarter
    // more than were laid out since the last call, so the old ones are gone before the new ones
    // fill their generation and no paint pays for more than its share.
    void dropOldTexts(int count);

private:
    // A one-line text laid out once for the screen. Most cell texts (Chinese, Latin, digits,
    // common symbols) need no shaping: their glyphs are looked up and placed directly, several
    // times faster than a layout, which matters when scrolling brings in thousands of new cells.
    struct LaidText
    {
        // Made only where used: scrolling lays out thousands of texts a second.
        std::optional<QStaticText> text; // when shaping is needed
        CellGlyphSpan run[2]; // otherwise, one per font it takes glyphs from
        std::shared_ptr<CellGlyphStore> store; // where the runs' glyphs are
        qreal width = 0;
        bool shaped() const { return !run[0].count && !run[1].count; }
        // A shaped text draws with the painter's font, which must be the one it was laid out in.
        void draw(QPainter &p, const QPointF &topLeft) const;
        // In black, in font when shaped; cut at clip unless it fits.
        void drawIn(QPainter &p, const QPointF &topLeft, const QFont &font, const QRect &clip, bool fits) const;
    };
    // A one-line text wider than its cell that needs shaping, drawn after all cells.
    struct ClippedText
    {
        QPoint at;
        LaidText text;
        QFont font;
    };
    // Glyphs of texts that lie wholly inside their cells, gathered while the plain cells of a
    // screen paint are drawn and drawn in one run per font after them (one call instead of one
    // per cell; no other cell paints where they lie, so the picture is the same).
    struct GlyphBatch
    {
        QRawFont font;
        QVector<quint32> glyphs;
        QVector<QPointF> positions;
    };
    // The one-line texts wider than their cells in one column (from left to right), drawn after
    // all cells under one clip: glyph runs in one run per font, shaped texts one by one.
    struct ClipGroup
    {
        int left = 0, right = 0;
        QVector<GlyphBatch> batches;
        QVector<ClippedText> shaped;
    };
    QVector<GlyphBatch> m_glyphBatches;
    QVector<ClipGroup> m_clipGroups; // kept with their room from paint to paint
    int m_lastClipGroup = 0;
    QMap<quint64, QVector<QLineF>> m_borderBatches; // edges by direction, style and colour
    // Glyphs between left and right (pixels) and those that may reach in; all without bounds.
    void batchGlyphs(QVector<GlyphBatch> &batches, const LaidText &text, const QPointF &topLeft,
        int left = std::numeric_limits<int>::min(), int right = std::numeric_limits<int>::max());
    // Each batch in one run per font.
    static void drawGlyphBatches(QPainter &p, QVector<GlyphBatch> &batches);
    ClipGroup &clipGroup(int left, int right);
    // A text fitted into its cell: its size and lines, measured at one resolution for every
    // device so the preview breaks lines where paper does; whole false when it is cut.
    struct TextFit
    {
        double points = 0;
        QStringList lines;
        double lineHeight = 0, ascent = 0; // painter units
        bool whole = true;
        bool hashed = false; // a value that does not stand whole shows as "###"
    };
    QRectF textBox(const QRectF &clip) const;
    double textFloor() const;
    // The size a cell's text is drawn at before any fitting: paper's where the screen follows it.
    double startPoints(const CellFormat &f) const;
    TextFit fitText(const QRectF &clip, const QRectF &box, bool wrap, const QString &text, const CellFormat &f);
    TextFit measureFit(
        const QRectF &clip, const QRectF &box, bool wrap, const QString &text, int font, double own, int style) const;
    QFont measuringFont(int index, double points, int style) const;
    // The size a font asked for at points is made at, so it never prints under the floor.
    double drawnPoints(double points) const;
    void paintFittedText(QPainter &p, const QRectF &clip, const QRectF &box, Qt::Alignment align, bool wrap,
        const QString &text, const CellFormat &f);
    void drawFit(QPainter &p, const QRectF &clip, const QRectF &box, Qt::Alignment align, const TextFit &fit,
        const CellFormat &f);
    void paintPaperLines(QPainter &p, const QRectF &clip, const Cell &cell, const PaperText &paper);
    // The text of a cell, fitted into clip or drawn as it is.
    void paintText(QPainter &p, const QRectF &clip, const Cell &cell, const QString &text, const Font &font);
    // Screen: the corner mark of a cell whose text is cut, so the user sees there is more.
    void paintCutMark(QPainter &p, const QRectF &clip);
    bool paintLine(
        QPainter &p, const QRectF &clip, const QRectF &box, Qt::Alignment align, const QString &text, const Font &font);
    bool paintShrunkLine(QPainter &p, const QRectF &clip, const QRectF &box, Qt::Alignment align, const QString &text,
        const CellFormat &f, const Font &own);
    void paintClippedTexts(QPainter &p, double top, double bottom);
    void useOwnGlyphs(Font &entry, const QPaintDevice *device);
    // A font made and kept under key, with its line height and (on screen) its own glyphs.
    const Font &keepFont(quint64 key, const QFont &font, const QPaintDevice *device);
    void paintCheckBox(QPainter &p, const QRectF &full, const Cell &cell);
    QRectF pictureRect(const QRectF &box, const QSize &image, const Cell &cell) const;
    const LaidText &laidOutText(const Font &font, const QString &text, QPainter &p);
    // Whether paper leaves (c, r) out; block: the merged block holding it, or -1.
    bool printHidden(const CellSheet &s, int c, int r, int block) const;

    const CellWorkbook &m_book;
    const bool m_screen;
    double m_scale = 1;
    bool m_mono = false;
    bool m_fitTexts = true;
    double m_floor = PaperFloorPoints;
    bool m_collectClipped = false; // while the plain cells of a screen paint are drawn
    const QHash<quint64, PaperText> *m_paperVerdicts = nullptr;
    QHash<quint64, double> *m_shownSizes = nullptr;
    QHash<quint64, QStringList> *m_drawnLines = nullptr;
    QStringList m_lastLines; // with m_drawnLines: the lines of the text painted last
    double m_cellOwn = 0; // screen: the size paper gives the cell painted, 0 for its own
    double m_textPoints = 0; // the size the last text was drawn at
    quint64 m_cellKey = 0; // the cell paintCells paints
    double m_cellFloor = 0; // screen: the least size of the cell painted, 0 for the usual one
    bool m_neverHash = false; // screen: the cell painted shows its value, however small
    double m_valueSlack = 0; // paper: see setValueSlack

    QHash<quint64, Font> m_fonts;
    QFont m_labelFont; // the last font paintLabel was asked with, at m_labelDpi: its key and line
    int m_labelDpi = -1;
    quint64 m_labelKey = 0;
    double m_labelHeight = 0;
    struct CachedPicture
    {
        QByteArray bytes;
        QImage image;
    };
    QHash<int, CachedPicture> m_pictures;
    QHash<int, CachedPicture> m_floatPictures; // bytes: those of the decoded picture it came from
    struct ShownPicture
    {
        quint64 key = 0; // index and size
        QByteArray bytes; // as m_floatPictures
        QImage image;
    };
    // Most recently shown first; the hash finds each by its key.
    std::list<ShownPicture> m_shownOrder;
    QHash<quint64, std::list<ShownPicture>::iterator> m_shownPictures;
    qint64 m_shownBytes = 0;
    qint64 m_shownBudget = ShownPictureBytes;
    int m_pictureScalings = 0;
    void forgetShownPictures();
    // Single-line texts laid out once per font: repainting and scrolling reuse them.
    using TextKey = QPair<quint64, QString>;
    static constexpr int TextsPerGeneration = 12000;
    static constexpr int GlyphsPerText = 12; // room kept for a generation's glyphs
    static std::shared_ptr<CellGlyphStore> newGlyphStore();
    // Keeps a store no text holds any more for newGlyphStore; lets any other go.
    static void keepGlyphStore(std::shared_ptr<CellGlyphStore> store);
    QHash<TextKey, LaidText> m_texts, m_oldTexts;
    // The glyphs of m_texts; each generation has its own, let go with its last text.
    std::shared_ptr<CellGlyphStore> m_glyphStore;
    std::shared_ptr<CellGlyphStore> m_spareGlyphStore; // the old generation's, for the next one
    QHash<TextKey, LaidText>::iterator m_oldNext; // the next old text to drop, while any are left
    int m_laidSinceDrop = 0;
};

// What paper prints of one sheet, at the sheet's own scale: the texts by CellPainter::cellKey,
// and each row's height in tenths of a millimetre (empty: the sheet's own heights). The screen
// shows the rows at these heights and breaks the texts into these lines; an exported workbook
// writes its rows at them.
struct CellPaperLayout
{
    CellPaperLayout() = default;
    CellPaperLayout(QHash<quint64, CellPainter::PaperText> texts)
        : texts(std::move(texts))
    {
    }
    QHash<quint64, CellPainter::PaperText> texts;
    QVector<int> rowHeights; // by row index, 0 unused
};
