#include "YDKProjTreeWidget.h"

YDKProjTreeWidget::YDKProjTreeWidget(QWidget *parent)
    : QTreeWidget(parent)
{
    setMouseTracking(true);
    setDragEnabled(true);
    setAcceptDrops(true);
}

YDKProjTreeWidget::~YDKProjTreeWidget() = default;
