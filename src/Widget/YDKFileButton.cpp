#include "YDKFileButton.h"

#include "ShellOpen.h"
#include "YDKMessageBox.h"
#include "YDKServerManager.h"

#include <QAction>
#include <QMenu>

YDKFileButton::YDKFileButton(QWidget *parent)
    : QPushButton(parent)
{
    setObjectName(QStringLiteral("attFile"));
    setContextMenuPolicy(Qt::CustomContextMenu);
    createMenu();
    connect(this, &QWidget::customContextMenuRequested, this, &YDKFileButton::contextMenuRequested);
    connect(this, &QPushButton::clicked, this, &YDKFileButton::openFile);
}

YDKFileButton::~YDKFileButton()
{
    delete m_openAction;
    delete m_deleteAction;
    delete m_menu;
}

void YDKFileButton::createMenu()
{
    m_menu = new QMenu;
    m_openAction = new QAction(QStringLiteral("打开"), nullptr);
    m_deleteAction = new QAction(QStringLiteral("删除"), nullptr);
    m_menu->addAction(m_openAction);
    m_menu->addAction(m_deleteAction);
    connect(m_openAction, &QAction::triggered, this, &YDKFileButton::openFile);
    connect(m_deleteAction, &QAction::triggered, this, &YDKFileButton::removeFile);
}

void YDKFileButton::openFile()
{
    // The path goes to the desktop as a local file unchanged, so "#" and "%" in names stay
    // part of the name instead of starting a fragment or an escape.
    if (!platform::shellOpen(m_filePath))
        YDKMessageBox::showInfo(QStringLiteral("文件未打开"), nullptr);
}

void YDKFileButton::removeFile()
{
    if (YDKServerManager::instance()->deleteAcsoryFile(m_attachmentId) == 1)
        emit removeButton();
}

void YDKFileButton::contextMenuRequested(const QPoint &pos)
{
    if (m_menu)
        m_menu->exec(mapToGlobal(pos));
}
