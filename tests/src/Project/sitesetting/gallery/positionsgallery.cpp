// Shows the common-positions dialog or the division chooser as a user sees it, for screenshots
// under a real X server: positionsgallery positions|divisions [division-tree file]
#include "DoubleCrypto.h"
#include "FontSubstitutions.h"
#include "ServiceDouble.h"
#include "YDKConstants.h"
#include "YDKCustomComboBox.h"
#include "YDKDialog.h"
#include "YDKSelecteSubItemWidget.h"
#include "YDKSiteSettingForm.h"
#include "YDKSiteSettingFrm.h"

#include <QApplication>
#include <QCheckBox>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStandardItemModel>
#include <QTreeView>

// Sets the chosen dialog up completely before the frame is shown. The first argument "positions",
// or none, opens the settings against the service double; another value opens the division
// chooser, for which no service is started.
int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    platform::registerFontSubstitutions();
    const QString which = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("positions");

    YDKDialog frame(true);
    frame.move(150, 40);
    ServiceDouble service;
    if (which == QLatin1String("positions")) {
        // The service must run before its address is put into the environment, and both come
        // before loadPositions() sends its requests.
        if (!service.start())
            return 1;
        qputenv(
            serviceUrlVariable(YDKService::Document).toLatin1().constData(), service.document().baseUrl().toLatin1());
        service.document().setHandler(QStringLiteral("/api/v2/interface/getPosition"), [](const DocumentCall &call) {
            const QString kind = call.request.queryValue(QStringLiteral("cj"));
            QJsonArray data;
            if (kind == QLatin1String("floor")) {
                for (const char *name : {"地下1层", "1层", "2层", "3层", "屋面"})
                    data.append(QJsonObject {{"floor", "floor"}, {"name", QString::fromUtf8(name)}});
            }
            const QJsonObject reply {{"state", "200"}, {"data", data}};
            return DoubleHttpResponse::withBody(DoubleCrypto::documentReply(QJsonDocument(reply).toJson()));
        });
        frame.setFixedSize(600, 850);
        auto *dialog = new YDKSiteSettingFrm;
        dialog->setProjectId(QStringLiteral("demo"));
        dialog->loadPositions();
        const YDKSiteSettingForm &form = dialog->form();
        // The mode is chosen first because switching it can clear the circle box. The points 4,8
        // then divide the dialog's default 12 axes into 1 to 4, 5 to 8 and 9 to 12.
        form.advancedPipLineRadioButton->click();
        form.divisionEdit->setText(QStringLiteral("4,8"));
        form.autoCircleCheckBox->setChecked(true);
        form.pipeLineButton->click();
        frame.setContentWidget(dialog);
        frame.setTitle(QStringLiteral("部位设置"));
        QObject::connect(dialog, &YDKSiteSettingFrm::closeWidget, &frame, &QWidget::close);
        QObject::connect(dialog, &YDKSiteSettingFrm::updateDialogHeight, &frame, &YDKDialog::updateDialogHeight);
    } else {
        frame.setFixedSize(680, 590);
        auto *chooser = new YDKSelecteSubItemWidget;
        if (argc > 2)
            chooser->loadDivisionTree(QString::fromLocal8Bit(argv[2]));
        chooser->treeView()->expandAll();
        // Searches the tree recursively for one exact match. An empty tree, or one without this
        // text, gives an empty list and leaves nothing selected.
        const QModelIndexList found = chooser->model()->match(chooser->model()->index(0, 0), Qt::DisplayRole,
            QStringLiteral("土方"), 1, Qt::MatchExactly | Qt::MatchRecursive);
        if (!found.isEmpty()) {
            chooser->treeView()->setCurrentIndex(found.first());
            // setCurrentIndex() moves the selection but is not a click, so the click handler is
            // called by hand.
            chooser->doItemClicked(found.first());
        }
        frame.setContentWidget(chooser);
        frame.setTitle(QStringLiteral("选择分部-分项"));
        QObject::connect(chooser, &YDKSelecteSubItemWidget::closeWidget, &frame, &QWidget::close);
    }
    frame.show();
    return app.exec();
}
