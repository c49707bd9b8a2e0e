/*
 * Takes the arrows from a style sheet instead of painting them, reloading it whenever the
 * direction changes.
 */
#include "RVNNetScapeSplitterButtonEx.h"

#include <QFile>

// Q_INIT_RESOURCE must be used outside any namespace, hence this free function.
static void initSplitterResources()
{
    Q_INIT_RESOURCE(rvnsplitter);
}

RVNNetScapeSplitterButtonEx::RVNNetScapeSplitterButtonEx(Qt::Orientation orientation, QWidget *parent)
    : RVNNetScapeSplitterButton(orientation, parent)
{
    initSplitterResources();
    setObjectName(directionName(direction()));
    loadStyleSheet(QStringLiteral("://qsses/splitter.qss"));
}

RVNNetScapeSplitterButtonEx::~RVNNetScapeSplitterButtonEx() = default;

void RVNNetScapeSplitterButtonEx::paintEvent(QPaintEvent *e)
{
    // The style sheet's images show the arrows.
    QPushButton::paintEvent(e);
}

void RVNNetScapeSplitterButtonEx::loadStyleSheet(const QString &path)
{
    // Stored even if opening fails, since setDirection reloads from this path.
    m_styleSheetPath = path;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        qWarning("Can't open the style sheet file.");
        return;
    }
    setStyleSheet(QString::fromUtf8(file.readAll()));
}
