// Shows the ledger entry editor in its dialog, for screenshots under a real X server:
// editorgallery <step 0-3> [edit]. "edit" opens a concrete entry made 20 days ago.
#include "FontSubstitutions.h"
#include "YDKDialog.h"
#include "YDKMaintainInfo.h"
#include "YDKTemplteDialog.h"
#include "YDKTestAccountEdit.h"
#include "YDKTestAccountModel.h"
#include "YDKTestAccountView.h"

#include <QApplication>
#include <QDate>

// main() builds the model and the view on the stack and hands their addresses to the editor, so
// both stay valid until app.exec() has returned.
int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    platform::registerFontSubstitutions();
    // toInt() gives 0 for text that is not a number, so such an argument shows step 0 just as a
    // missing one does.
    const int step = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 0;
    const bool edit = argc > 2 && QString::fromLocal8Bit(argv[2]) == QLatin1String("edit");

    YDKTestAccountModel model;
    YDKTestAccountView view(nullptr, QStringLiteral("混凝土"));
    view.setPage(step);
    const QDate made = QDate::currentDate().addDays(-20);
    if (edit) {
        // Row 0 is the model's title row, so the entry goes into row 1.
        model.insertRow(1);
        auto put = [&](int column, const QVariant &value) { model.setData(model.index(1, column), value); };
        put(Part, QStringLiteral("三层梁板"));
        put(Quantity, QStringLiteral("120"));
        put(Category, QStringLiteral("混凝土"));
        put(Curing, QStringLiteral("同条件养护"));
        put(SpecimenNo, QStringLiteral("TJ-003"));
        put(Size, QStringLiteral("150*150*150"));
        put(DesignStrength, QStringLiteral("C30"));
        put(Groups, QStringLiteral("2"));
        put(MakeDate, QString(made.toString("yyyy-MM-dd") + QStringLiteral(" 00:00:00")));
        model.setData(model.index(1, AccTemperature), QStringLiteral("18.5,20,21.5"), TemperatureList);
    }
    // Without "edit" row 1 was not inserted, and the editor gets a null pointer in place of this
    // index.
    const QModelIndex index = model.index(1, 0);
    auto *dialog = new YDKDialog(false);
    auto *editor = new YDKTestAccountEdit(
        QStringLiteral("demo"), QStringLiteral("混凝土"), edit ? &index : nullptr, &model, &view);
    dialog->setContentWidget(editor);
    dialog->setTitle(QStringLiteral("创建新台账"));
    // Connected before turnWidget(), so that a title sent while the step is being turned to
    // already reaches the dialog.
    QObject::connect(editor, &YDKTestAccountEdit::changeCurPage, dialog, [dialog](QString &t) { dialog->setTitle(t); });
    editor->turnWidget(step);
    if (step == 1) {
        // No weather service here: show a few days as the service would give them.
        QStringList days;
        // Eight values rising by 0.7 at three significant digits: 15, 15.7, 16.4 and so on up to
        // 19.9.
        for (int i = 0; i < 8; ++i)
            days << QString::number(15 + i * 0.7, 'g', 3);
        editor->maintainInfo()->temperatureTable()->setTemperatures(made.toString("yyyy-MM-dd"), days.join(','));
    }
    dialog->resize(1000, 654);
    dialog->show();
    dialog->move(20, 20);
    return app.exec();
}
