// One page view of the print preview: a framed sheet of paper holding the page control of one
// sheet, showing the sheet's pages as they print (paper, margins, header and footer, colours,
// pictures and stamps). Moving the mouse into it tells the preview which page the user is
// looking at.
#pragma once

#include <QFrame>
#include <QImage>
#include <QVector>

class YDKPrintPreviewDlg;

class YDKPaperWidget : public QFrame
{
    Q_OBJECT
public:
    // pageNumber counts from 1; enter(int) is connected to the preview's updatePageLabel(int).
    YDKPaperWidget(int pageNumber, YDKPrintPreviewDlg *preview, QWidget *parent = nullptr);
    ~YDKPaperWidget() override;

    int pageNumber() const { return m_pageNumber; }
    // The printed pages of the sheet, one below the other; the paper grows to hold them all.
    void setPages(const QVector<QImage> &pages);
    const QVector<QImage> &pages() const { return m_pages; }
    // Where page n lies in the widget.
    QRect pageRect(int n) const;

signals:
    void enter(int pageNumber);

protected:
    void enterEvent(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    int m_pageNumber;
    YDKPrintPreviewDlg *m_preview;
    QVector<QImage> m_pages;
};
