// The attachment row under a table tab's document: the table's attachments listed by the
// document service, downloaded into the project's attFile folder and shown as buttons; files
// the user picks are uploaded and added; deleted ones go.
#include "YDKExcelWidget.h"

#include "YDKFileButton.h"
#include "YDKMessageBox.h"
#include "YDKProject.h"
#include "YDKProjectData.h"
#include "YDKServerManager.h"
#include "YDKUtils.h"

#include "RVNBaseUtils.h"

#include <QFileInfo>
#include <QHBoxLayout>
#include <QIcon>

namespace {

// The workspace stores an original record under its lot table's id followed by this.
const QString kOriginalRecordSuffix = QStringLiteral("originalRecordTable");

} // namespace

void YDKExcelWidget::loadAttachmentList(const QString &tableId)
{
    QMultiMap<QString, QString> attachments;
    const int result = YDKServerManager::instance()->downloadAcsoryIDs(tableId, QStringLiteral("123"), attachments);
    if (!m_attachmentWidget)
        return;
    if (result == 1 && !attachments.isEmpty()) {
        m_attachmentWidget->show();
        createAttachmentButtons(attachments);
    } else {
        m_attachmentWidget->hide();
    }
}

void YDKExcelWidget::createAttachmentButtons(const QMultiMap<QString, QString> &attachments)
{
    if (!m_attachmentLayout)
        return;
    const QString folder = m_project ? m_project->attFilePath() : QString();
    for (auto it = attachments.constBegin(); it != attachments.constEnd(); ++it) {
        if (YDKServerManager::instance()->downloadAcsoryFile(it.key(), it.value(), folder) < 1) {
            YDKMessageBox::showInfo(YDKServerManager::instance()->downloadFailureText(), nullptr);
            return;
        }
        // The download keeps only the file-name part of the service's name; the button shows
        // and opens that same file.
        const QString fileName = extractFileName(it.value());
        const QString path = folder + fileName;
        auto *button = new YDKFileButton;
        connect(button, &YDKFileButton::removeButton, this, &YDKExcelWidget::removeAttButton);
        button->setAttachmentId(it.key());
        button->setText(QStringLiteral("%1(%2)").arg(fileName, sizeText(QFileInfo(path).size())));
        button->setFilePath(path);
        button->setIcon(QIcon(attachmentIconPath(QFileInfo(fileName).suffix())));
        m_attachmentLayout->addWidget(button);
    }
}

void YDKExcelWidget::addAttachmentButton(YDKFileButton *button)
{
    if (!button)
        return;
    // The picked file belongs to the table the user is looking at, whichever tab was built last.
    const int index = getCurrentIndex();
    const YDKExcelTabInfo info = index >= 0 && index < m_tabInfos.size() ? m_tabInfos.at(index) : YDKExcelTabInfo();
    if (info.tableName.endsWith(kOriginalRecordSuffix, Qt::CaseInsensitive)) {
        YDKMessageBox::showSmallInfo(QStringLiteral("原始记录表不能添加附件"), nullptr);
        button->deleteLater();
        return;
    }
    QString id;
    if (!info.tableName.isEmpty() && info.attachmentLayout) {
        const QString projectId
            = m_project && m_project->projectData() ? m_project->projectData()->projectInfo().proId : QString();
        id = YDKServerManager::instance()->uploadAcesoryFile(info.tableName, button->filePath(), projectId);
    }
    if (id.isEmpty()) {
        if (info.attachmentWidget)
            info.attachmentWidget->hide();
        YDKMessageBox::showInfo(QStringLiteral("附件上传不成功"), nullptr);
        button->deleteLater();
        return;
    }
    // The button opens the project's copy, as it will after the next load, not the user's
    // original, which may move or go.
    if (m_project) {
        const QString copy = m_project->attFilePath() + extractFileName(button->filePath());
        if (QFileInfo(copy) == QFileInfo(button->filePath()) || copyFile(button->filePath(), copy, false))
            button->setFilePath(copy);
    }
    info.attachmentWidget->show();
    button->setAttachmentId(id);
    connect(button, &YDKFileButton::removeButton, this, &YDKExcelWidget::removeAttButton, Qt::UniqueConnection);
    info.attachmentLayout->addWidget(button, 1, Qt::AlignLeft);
}

void YDKExcelWidget::removeAttButton()
{
    auto *button = qobject_cast<YDKFileButton *>(sender());
    if (!button)
        return;
    // The button's own row, which need not be the one built last.
    QWidget *row = button->parentWidget();
    QLayout *layout = row ? row->layout() : nullptr;
    if (layout && layout->count() == 2)
        row->hide();
    if (layout)
        layout->removeWidget(button);
    button->deleteLater();
}
