// One page view of the print preview: a framed sheet of paper holding the page control of one
// sheet. Moving the mouse into it tells the preview which page the user is looking at.
#pragma once

#include <QFrame>

class YDKPrintPreviewDlg;

class YDKPaperWidget : public QFrame
{
    Q_OBJECT
public:
    // pageNumber counts from 1; enter(int) is connected to the preview's updatePageLabel(int).
    YDKPaperWidget(int pageNumber, YDKPrintPreviewDlg *preview, QWidget *parent = nullptr);
    ~YDKPaperWidget() override;

    int pageNumber() const { return m_pageNumber; }

signals:
    void enter(int pageNumber);

protected:
    void enterEvent(QEvent *event) override;

private:
    int m_pageNumber;
    YDKPrintPreviewDlg *m_preview;
};
