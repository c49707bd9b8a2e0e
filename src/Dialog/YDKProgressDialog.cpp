#include "YDKProgressDialog.h"
#include "YDKDialogLog.h"

#include "YDKResources.h"

#include <QDebug>
#include <QGuiApplication>
#include <QLabel>
#include <QMovie>
#include <QScreen>

YDKProgressDialog::YDKProgressDialog(QWidget *parent)
    : QDialog(parent)
    , m_label(new QLabel(this))
{
    ensureYDKResources();
    setFixedSize(410, 210);
    setWindowOpacity(1.0);
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
    setAutoFillBackground(true);
    setContentsMargins(0, 0, 0, 0);
    m_label->setContentsMargins(0, 0, 0, 0);

    m_movie = new QMovie(QStringLiteral("://res/Images/progressBar/loading.gif"));
    m_label->setMovie(m_movie);
    m_movie->start();
    if (!m_movie->currentPixmap().isNull())
        m_label->resize(m_movie->currentPixmap().size());

    const QRect desktop = QGuiApplication::primaryScreen()->virtualGeometry();
    move((desktop.width() - 410) / 2, (desktop.height() - 210) / 2);
    qCDebug(lcDialog) << "progress dialog" << width() << height();

    connect(this, &YDKProgressDialog::start, this, &YDKProgressDialog::startProgress);
    connect(this, &YDKProgressDialog::stop, this, &YDKProgressDialog::stopProgress);
}

YDKProgressDialog::~YDKProgressDialog()
{
    delete m_movie;
    delete m_label;
}

void YDKProgressDialog::startProgress()
{
    setModal(true);
    show();
}

void YDKProgressDialog::stopProgress()
{
    m_movie->stop();
    close();
}
