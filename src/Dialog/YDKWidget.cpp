#include "YDKWidget.h"

#include "YDKResources.h"

#include <QFile>
#include <QGuiApplication>
#include <QLayout>
#include <QScreen>

YDKWidget::YDKWidget(QWidget *parent)
    : QWidget(parent)
{
    ensureYDKResources();
    QFile file(QStringLiteral(":/qss/ydk.qss"));
    if (file.open(QIODevice::ReadOnly))
        setStyleSheet(QString::fromUtf8(file.readAll()));
}

void centerOnDesktop(QWidget *w)
{
    const QRect desktop = QGuiApplication::primaryScreen()->virtualGeometry();
    w->move((desktop.width() - w->width()) / 2, (desktop.height() - w->height()) / 2);
}

void addToLayout(QWidget *host, QWidget *w)
{
    host->layout()->addWidget(w);
}
