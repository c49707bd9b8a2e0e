#include "YDKPaperWidget.h"

#include "YDKPrintPreviewDlg.h"

YDKPaperWidget::YDKPaperWidget(int pageNumber, YDKPrintPreviewDlg *preview, QWidget *parent)
    : QFrame(parent)
    , m_pageNumber(pageNumber)
    , m_preview(preview)
{
    if (m_preview)
        connect(this, &YDKPaperWidget::enter, m_preview, &YDKPrintPreviewDlg::updatePageLabel);
}

YDKPaperWidget::~YDKPaperWidget() = default;

void YDKPaperWidget::enterEvent(QEvent *event)
{
    QFrame::enterEvent(event);
    emit enter(m_pageNumber);
}
