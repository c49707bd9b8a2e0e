// One page view of the print preview: a framed sheet of paper showing the sheet's pages as they
// print (paper, margins, header and footer, colours, pictures and stamps). The pictures are
// painted when the view is first shown, the sheet paginated once for all of them. Moving the
// mouse into it tells the preview which page the user is looking at.
#pragma once

#include <QFrame>
#include <QImage>
#include <QSizeF>
#include <QVector>

#include <functional>

class YDKPrintPreviewDlg;

class YDKPaperWidget : public QFrame
{
    Q_OBJECT
public:
    // Paints every page of the sheet, width pixels wide.
    using PageRenderer = std::function<QVector<QImage>(int width)>;

    // pageNumber counts from 1; enter(int) is connected to the preview's updatePageLabel(int).
    YDKPaperWidget(int pageNumber, YDKPrintPreviewDlg *preview, QWidget *parent = nullptr);
    ~YDKPaperWidget() override;

    int pageNumber() const { return m_pageNumber; }
    // The sheet's count printed pages, one below the other on paper of the given size (any
    // unit); the paper grows to hold them all. render paints them when they are first needed.
    void setPageSource(int count, const QSizeF &paper, PageRenderer render);
    int pageCount() const { return m_count; }
    // The printed pages (painted now if they were not yet).
    const QVector<QImage> &pages() const;
    // Where page n lies in the widget.
    QRect pageRect(int n) const;
    // Shows the paper at zoom times the size it was given, its pages painted again at that size.
    void setZoom(double zoom);

signals:
    void enter(int pageNumber);

protected:
    void enterEvent(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    // Page n's place in a widget of the given size.
    QRect pageRectIn(const QSize &size, int n) const;

    int m_pageNumber;
    YDKPrintPreviewDlg *m_preview;
    int m_count = 0;
    QSizeF m_paper;
    int m_oneHeight = 0;
    QSize m_natural; // the size at 100 %, taken at the first zoom
    PageRenderer m_render;
    mutable QVector<QImage> m_pages;
    mutable bool m_rendered = false;
};
