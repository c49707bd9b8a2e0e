/*
 * Makes summary and assessment tables in two shared stages. previewChecked fills a preview dialog
 * with the checked rows, then requestTable runs the dialog, finds the template and notifies the
 * observers with a creator that can fill the new table. The two commands differ in their preview
 * class, their test for admitting a row and their texts.
 */
#include "YDKTestAccountCtrl.h"

#include "QObserver.h"
#include "YDKAssessDisplay.h"
#include "YDKCountDisplay.h"
#include "YDKMessageBox.h"
#include "YDKTestAccountContextCreator.h"
#include "YDKTestAccountModel.h"
#include "YDKTestAccountView.h"

bool YDKTestAccountCtrl::isChecked(int row) const
{
    return m_model->data(m_model->index(row, Check), Selected).toInt() == 1;
}

// The result 0 means nothing was checked, while -1 means a row was refused; rows admitted before
// it are already in the preview.
int YDKTestAccountCtrl::previewChecked(YDKTestAccountPreview &preview, const std::function<bool(int)> &admit)
{
    preview.move(m_view->popupPosition());
    int counted = 0;
    for (int row = 1; row < m_model->rowCount(); ++row) {
        if (!isChecked(row))
            continue;
        ++counted;
        if (!admit(row))
            return -1;
        preview.addRow(m_model->index(row, Check));
    }
    return counted;
}

void YDKTestAccountCtrl::onCount()
{
    if (!m_model)
        return;
    YDKCountDisplay preview(m_view);
    const int counted = previewChecked(preview, [](int) { return true; });
    requestTable(preview, counted, QStringLiteral("汇总表"), QStringLiteral("请选择要汇总的记录！"));
}

void YDKTestAccountCtrl::onAssess()
{
    if (!m_model)
        return;
    YDKAssessDisplay preview(m_view);
    const int counted = previewChecked(preview, [this, &preview](int row) {
        return preview.sameValue(2, m_model->data(m_model->index(row, Curing)).toString())
            && preview.sameValue(3, m_model->data(m_model->index(row, DesignStrength)).toString());
    });
    // After a refusal the preview is not run.
    if (counted < 0)
        return;
    requestTable(preview, counted, QStringLiteral("评定表"), QStringLiteral("请选择要评定的记录！"));
}

void YDKTestAccountCtrl::requestTable(
    YDKTestAccountPreview &preview, int counted, const QString &kind, const QString &noneChecked)
{
    // A cancelled preview ends the command without the tip, even when nothing is checked.
    if (preview.exec() != QDialog::Accepted)
        return;
    if (counted == 0) {
        YDKMessageBox::showTip(noneChecked, m_view);
        return;
    }
    // The command owns the creator: it ends with the command however the request ends, and the
    // workspace uses it only while it is being notified.
    YDKTestAccountContextCreator creator(m_project, m_material, kind, m_model);
    // This may throw, so it comes before the notification: without a template no observer hears of
    // the request.
    const QString templateName = templateKey(kind);
    // The conversion must be known before the pointer travels in the variant, or a receiver could
    // not take it as a YDKContextCreator *.
    YDKTestAccountContextCreator::registerMetaType();
    QObserver::notifyAll(QVariant::fromValue(&creator), preview.tableName(), templateName);
}
