#include "YDKExcelWidget.h"

#include "YDKCllWidget.h"
#include "YDKStartupWidget.h"
#include "YDKTabWidget.h"

#include "LumoObserver.h"
#include "QAxWidget.h"
#include "RVNBaseUtils.h"

#include <QHBoxLayout>
#include <QTabBar>

namespace {

YDKExcelWidget::CllWidgetFactory &cllWidgetFactory()
{
    static YDKExcelWidget::CllWidgetFactory factory;
    return factory;
}

} // namespace

YDKExcelWidget::YDKExcelWidget(YDKProject *project, QWidget *workspacePage)
    : QWidget(nullptr)
    , m_tabWidget(nullptr)
    , m_startupWidget(nullptr)
    , m_mainLayout(new QHBoxLayout)
    , m_project(project)
    , m_workspacePage(workspacePage)
    , m_placeholderWidget(nullptr)
{
    m_mainLayout->setSpacing(0);
    m_mainLayout->setContentsMargins(0, 17, 0, 0);

    m_tabWidget = new YDKTabWidget(this);
    QFont font = m_tabWidget->font();
    font.setFamily(QStringLiteral("EUDC"));
    m_tabWidget->setFont(font);
    m_tabWidget->tabBar()->setFont(font);
    m_tabWidget->setObjectName(QStringLiteral("projWidget"));
    m_tabWidget->tabBar()->setObjectName(QStringLiteral("projWidget"));
    m_tabWidget->setTabsClosable(true);
    // A shortened caption can still be wider than its fixed-width tab in a wide font: it then
    // ends in an ellipsis instead of losing half a character at either edge.
    m_tabWidget->tabBar()->setElideMode(Qt::ElideRight);
    // Tabs that do not fit are reached by scrolling the bar, whatever the style prefers.
    m_tabWidget->tabBar()->setUsesScrollButtons(true);
    m_tabWidget->tabBar()->setContextMenuPolicy(Qt::CustomContextMenu);

    m_startupWidget = new YDKStartupWidget(this);
    m_placeholderWidget = new QWidget(this);
    m_placeholderWidget->hide();
    m_mainLayout->addWidget(m_tabWidget);
    m_mainLayout->addWidget(m_startupWidget);
    m_mainLayout->addWidget(m_placeholderWidget);
    setLayout(m_mainLayout);

    connect(m_tabWidget, &QTabWidget::tabCloseRequested, this, &YDKExcelWidget::tabCloseRequested);
    connect(m_tabWidget, &QTabWidget::currentChanged, this, &YDKExcelWidget::onCurrentTabChanged);
    createTabMenu();
    connect(m_tabWidget->tabBar(), &QWidget::customContextMenuRequested, this, &YDKExcelWidget::tabWidgetContextMenu);
    updateTabsVisibility();
}

YDKExcelWidget::~YDKExcelWidget()
{
    // Too late to stay: a failed save only asks whether to save again.
    if (!m_finalUploadDone)
        uploadCurrentFile(false);
    // Template and imported-file tabs are torn down with their pages.
    for (const YDKExcelTabInfo &info : qAsConst(m_tabInfos)) {
        if (!info.isTemplate && !info.importedFile)
            delete info.ocx;
    }
    m_tabInfos.clear();
    delete m_startupWidget;
}

void YDKExcelWidget::setEditable(bool editable)
{
    m_editable = editable;
}

void YDKExcelWidget::hideStartupWidget()
{
    m_startupWidget->hide();
}

void YDKExcelWidget::hideTabBar()
{
    m_tabWidget->tabBar()->hide();
}

int YDKExcelWidget::getCurrentIndex() const
{
    return m_tabWidget->currentIndex();
}

void YDKExcelWidget::setCurrentIndex(int index)
{
    m_tabWidget->setCurrentIndex(index);
}

QString YDKExcelWidget::getCurrentTabText() const
{
    return m_tabWidget->tabBar()->tabText(m_tabWidget->tabBar()->currentIndex());
}

QAxWidget *YDKExcelWidget::getCurrentOcx()
{
    const int index = getCurrentIndex();
    if (index < 0 || index >= m_tabInfos.size())
        return nullptr;
    const YDKExcelTabInfo &info = m_tabInfos.at(index);
    if (info.cllWidget)
        m_currentTableName = info.cllWidget->tableId();
    m_attachmentLayout = info.attachmentLayout;
    m_attachmentWidget = info.attachmentWidget;
    m_splitter = info.splitter;
    return info.ocx;
}

QString YDKExcelWidget::getCurrentFilePath() const
{
    const int index = getCurrentIndex();
    if (index < 0 || index >= m_tabInfos.size())
        return QString();
    return m_tabInfos.at(index).filePath;
}

QString YDKExcelWidget::getCurrentFileName() const
{
    const QString path = getCurrentFilePath();
    return path.isNull() ? QString() : extractFileNameNoExt(path);
}

YDKExcelTabInfo YDKExcelWidget::getCurrentTabInfo() const
{
    const int index = getCurrentIndex();
    if (index < 0 || index >= m_tabInfos.size())
        return YDKExcelTabInfo();
    return m_tabInfos.at(index);
}

int YDKExcelWidget::findTab(const QString &path) const
{
    if (path.isEmpty())
        return -1;
    for (int i = 0; i < m_tabInfos.size(); ++i) {
        if (m_tabInfos.at(i).filePath.compare(path, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

void YDKExcelWidget::setCurrentTabByPath(const QString &path)
{
    const int index = findTab(path);
    if (index >= 0)
        m_tabWidget->setCurrentIndex(index);
}

void YDKExcelWidget::closeTabByPath(const QString &path)
{
    closeTab(findTab(path), false, false);
}

int YDKExcelWidget::setTabTitle(const QString &path, const QString &title)
{
    const int index = findTab(path);
    if (index < 0)
        return -1;
    m_tabWidget->setTabText(index, title + QStringLiteral("  "));
    m_tabInfos[index].name = title.trimmed();
    return 1;
}

void YDKExcelWidget::updateTabsVisibility()
{
    if (m_tabWidget->count() > 0) {
        m_tabWidget->show();
        m_startupWidget->hide();
        emit hasCllOpened();
        return;
    }
    m_tabWidget->hide();
    m_startupWidget->show();
    publishTopicValue("ExcelWidget/recordEnable", false);
    emit noCllOpened();
}

void YDKExcelWidget::tabCloseRequested(int index)
{
    closeDrawOverlay();
    closeTab(index, true, false);
}

void YDKExcelWidget::onCurrentTabChanged(int index)
{
    closeDrawOverlay();
    if (index >= 0)
        emit curTabIndexChanged(index);
}

YDKExcelTabInfo YDKExcelWidget::builtTabInfo(
    const QString &path, const QString &tableId, QAxWidget *ocx, YDKCllWidget *cllWidget) const
{
    YDKExcelTabInfo info;
    info.filePath = path;
    info.filePath2 = path;
    info.tableName = tableId;
    info.ocx = ocx;
    info.openedChanges = ocx ? ocx->dynamicCall("GetChangeCount()").toULongLong() : 0;
    info.cllWidget = cllWidget;
    info.attachmentLayout = m_attachmentLayout;
    info.attachmentWidget = m_attachmentWidget;
    info.splitter = m_splitter;
    return info;
}

YDKCllWidget *YDKExcelWidget::createCllWidget(
    const QString &tableId, QAxWidget *ocx, const QByteArray &configBytes, const QString &name)
{
    if (cllWidgetFactory())
        return cllWidgetFactory()(m_project, tableId, ocx, configBytes, name, this);
    return new YDKCllWidget(m_project, tableId, ocx, configBytes, name, this);
}

void YDKExcelWidget::setCllWidgetFactory(const CllWidgetFactory &factory)
{
    cllWidgetFactory() = factory;
}
