#include "ProgramFolder.h"
#include "SmallFileSystem.h"
#include "YDKAddWeatherCityDlg.h"
#include "YDKDeleteWeatherCityDlg.h"
#include "YDKUserManager.h"
#include "YDKWeatherCitySettingDlg.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QElapsedTimer>
#include <QGridLayout>
#include <QPushButton>
#include <QScreen>
#include <QTemporaryDir>
#include <QTextCodec>
#include <QTimer>
#include <QtTest>

namespace {

QByteArray gbk(const QString &text)
{
    return QTextCodec::codecForName("GBK")->fromUnicode(text);
}

QByteArray fileBytes()
{
    QFile file(YDKWeatherCitySettingDlg::cityFilePath());
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

void writeFile(const QByteArray &bytes)
{
    QFile file(YDKWeatherCitySettingDlg::cityFilePath());
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
}

QStringList buttonTexts(const YDKWeatherCitySettingDlg &page)
{
    QStringList texts;
    for (QPushButton *button : page.cityButtons())
        texts.append(button->text());
    return texts;
}

QPoint gridCell(QWidget *widget)
{
    for (QLayout *layout : widget->parentWidget()->findChildren<QLayout *>()) {
        auto *candidate = qobject_cast<QGridLayout *>(layout);
        const int index = candidate ? candidate->indexOf(widget) : -1;
        if (index >= 0) {
            int row, column, rowSpan, columnSpan;
            candidate->getItemPosition(index, &row, &column, &rowSpan, &columnSpan);
            return QPoint(row, column);
        }
    }
    return QPoint(-1, -1);
}

} // namespace

class tst_WeatherCity : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void cityFile_data();
    void cityFile();
    void emptiedStaysEmpty();
    void damagedFileBounded_data();
    void damagedFileBounded();
    void failedOpen_data();
    void failedOpen();
    void refusingDiskKeepsTheList_data();
    void refusingDiskKeepsTheList();
    void addKeepsTheWholeFile();
    void provinces();
    void switchingProvinceDropsMarks();
    void deleteDialogKeepsChecked();
    void subDialogsOpenBesideTheirButton_data();
    void subDialogsOpenBesideTheirButton();

private:
    std::unique_ptr<QTemporaryDir> m_folder;
    QStringList m_reports;
};

void tst_WeatherCity::init()
{
    m_folder.reset(new QTemporaryDir);
    platform::setProgramFolderOverride(m_folder->path());
    m_reports.clear();
    YDKWeatherCitySettingDlg::setReportHook([this](const QString &text) { m_reports.append(text); });
}

void tst_WeatherCity::cleanup()
{
    YDKWeatherCitySettingDlg::setOpenHook(nullptr);
    YDKWeatherCitySettingDlg::setReportHook(nullptr);
    platform::setProgramFolderOverride(QString());
}

void tst_WeatherCity::cityFile_data()
{
    QTest::addColumn<bool>("exists");
    QTest::addColumn<QString>("initial");
    QTest::addColumn<QString>("operation"); // "", "add" or "update"
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<QString>("expected");

    const QStringList two = {QStringLiteral("上海市"), QStringLiteral("广州市")};
    QTest::newRow("no file: created with the capital") << false << QString() << QString() << QStringList() << "北京市";
    QTest::newRow("empty file: no buttons") << true << QString() << QString() << QStringList() << "";
    QTest::newRow("add to an empty file") << true << QString() << "add" << two << "上海市,广州市";
    QTest::newRow("add after the capital") << true << "北京市"
                                           << "add" << two << "北京市,上海市,广州市";
    QTest::newRow("listed name skipped") << true << "上海市"
                                         << "add" << two << "上海市,广州市";
    QTest::newRow("part of a listed name skipped") << true << "北京市"
                                                   << "add" << QStringList {"京市", "广州市"} << "北京市,广州市";
    QTest::newRow("skipped first name, empty file") << true << QString() << "add" << QStringList() << "";
    QTest::newRow("update keeps the checked") << true << "北京市,上海市,广州市"
                                              << "update" << QStringList {"北京市", "广州市"} << "北京市,广州市";
    QTest::newRow("update with none empties") << true << "北京市,上海市"
                                              << "update" << QStringList() << "";
}

void tst_WeatherCity::cityFile()
{
    QFETCH(bool, exists);
    QFETCH(QString, initial);
    QFETCH(QString, operation);
    QFETCH(QStringList, names);
    QFETCH(QString, expected);
    if (exists)
        writeFile(gbk(initial));

    YDKWeatherCitySettingDlg page(nullptr);
    if (operation == QLatin1String("add"))
        emit page.addCity(names);
    else if (operation == QLatin1String("update"))
        emit page.updateCity(names);

    QCOMPARE(fileBytes(), gbk(expected));
    QCOMPARE(buttonTexts(page), YDKWeatherCitySettingDlg::splitCities(expected));
    QCOMPARE(page.lastText(), expected);
    QVERIFY(m_reports.isEmpty());
}

void tst_WeatherCity::damagedFileBounded_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QStringList>("expected");
    QStringList many;
    for (int i = 0; i < 150; ++i)
        many.append(QStringLiteral("城市%1").arg(i));
    const QString longName(33, QChar(0x4e2d));
    const QString longest(32, QChar(0x4e2d));
    QTest::newRow("200 kB of commas") << QByteArray(200 * 1024, ',') << QStringList();
    QTest::newRow("150 names: the first 100") << gbk(many.join(',')) << QStringList(many.mid(0, 100));
    QTest::newRow("33 characters dropped, 32 kept")
        << gbk(QStringLiteral("北京市,%1,%2").arg(longName, longest)) << QStringList {"北京市", longest};
    QTest::newRow("control characters dropped")
        << gbk(QStringLiteral("北京市,上\n海,广州市\t,天津市")) << QStringList {"北京市", "天津市"};
    QTest::newRow("empty pieces dropped")
        << gbk(QStringLiteral(",北京市,,上海市,")) << QStringList {"北京市", "上海市"};
    QTest::newRow("names beyond 16 kB unread")
        << gbk(QStringLiteral("北京市,") + QString(20000, ',') + "上海市") << QStringList {"北京市"};
}

// A damaged file gives a bounded page quickly; the rest of it is ignored.
void tst_WeatherCity::damagedFileBounded()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QStringList, expected);
    writeFile(bytes);
    QElapsedTimer clock;
    clock.start();
    YDKWeatherCitySettingDlg page(nullptr);
    QCOMPARE(buttonTexts(page), expected);
    // Tens of milliseconds; a button for each of 200,000 pieces takes minutes.
    QVERIFY2(clock.elapsed() < 10000, qPrintable(QString::number(clock.elapsed())));
    YDKDeleteWeatherCityDlg dialog(YDKWeatherCitySettingDlg::splitCities(page.lastText()), &page);
    QCOMPARE(dialog.cityBoxes().size(), expected.size());
    QVERIFY(m_reports.isEmpty());
}

void tst_WeatherCity::emptiedStaysEmpty()
{
    {
        YDKWeatherCitySettingDlg page(nullptr);
        // The ini files keep the local code page: 北京市 in GBK.
        QCOMPARE(fileBytes(), QByteArray::fromHex("B1B1BEA9CAD0"));
        YDKDeleteWeatherCityDlg dialog(YDKWeatherCitySettingDlg::splitCities(page.lastText()), &page);
        for (QCheckBox *box : dialog.cityBoxes())
            box->setChecked(false);
        dialog.doCommit();
        QVERIFY(page.cityButtons().isEmpty());
    }
    YDKWeatherCitySettingDlg again(nullptr);
    QCOMPARE(fileBytes(), QByteArray());
    QVERIFY(again.cityButtons().isEmpty());
}

void tst_WeatherCity::failedOpen_data()
{
    QTest::addColumn<int>("failing"); // open modes that fail, as flags
    QTest::addColumn<QString>("operation");
    QTest::addColumn<int>("reports");
    QTest::addColumn<QString>("expected");
    const int append = QIODevice::Append;
    const int read = QIODevice::ReadOnly;
    // Appending to a list that could not be read could glue two names together: nothing is written.
    QTest::newRow("reading fails") << read << "add" << 2 << "北京市";
    QTest::newRow("page opening never reports") << (read | append) << "open" << 0 << "北京市";
}

void tst_WeatherCity::failedOpen()
{
    QFETCH(int, failing);
    QFETCH(QString, operation);
    QFETCH(int, reports);
    QFETCH(QString, expected);
    writeFile(gbk(QStringLiteral("北京市")));
    YDKWeatherCitySettingDlg page(nullptr);
    // CI runs as root, so a read-only file would still open: failures come through the seam.
    YDKWeatherCitySettingDlg::setOpenHook([failing](QFile &file, QIODevice::OpenMode mode) {
        const int kind = mode & (QIODevice::Append | QIODevice::ReadOnly | QIODevice::WriteOnly);
        const bool fails = mode & QIODevice::Append
            ? (failing & QIODevice::Append)
            : (kind == QIODevice::ReadOnly ? (failing & QIODevice::ReadOnly) : (failing & QIODevice::WriteOnly));
        return !fails && file.open(mode);
    });
    if (operation == QLatin1String("add")) {
        emit page.addCity({QStringLiteral("上海市")});
    } else if (operation == QLatin1String("update")) {
        emit page.updateCity({QStringLiteral("上海市")});
    } else {
        YDKWeatherCitySettingDlg reopened(nullptr);
        QCOMPARE(buttonTexts(reopened), QStringList {QStringLiteral("北京市")});
    }
    QCOMPARE(m_reports, QVector<QString>(reports, QStringLiteral("无法创建文件")).toList());
    QCOMPARE(fileBytes(), gbk(expected));
}

// The list is written whole or kept: a full or read-only disk leaves the old bytes and the user
// is told at the 确定 that asked for the change, naming the file and the cause; with room again
// the same 确定 writes the new list whole.
void tst_WeatherCity::refusingDiskKeepsTheList_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("dialog");
    QTest::addColumn<QString>("cause");
    QTest::newRow("full, add") << int(SmallFileSystem::Full) << "add"
                               << "空间不足";
    QTest::newRow("full, delete") << int(SmallFileSystem::Full) << "delete"
                                  << "空间不足";
    QTest::newRow("read-only, add") << int(SmallFileSystem::ReadOnly) << "add"
                                    << "不能写入";
    QTest::newRow("read-only, delete") << int(SmallFileSystem::ReadOnly) << "delete"
                                       << "不能写入";
}

void tst_WeatherCity::refusingDiskKeepsTheList()
{
    QFETCH(int, kind);
    QFETCH(QString, dialog);
    QFETCH(QString, cause);
    const QByteArray old = gbk(QStringLiteral("北京市,上海市,广州市"));
    SmallFileSystem disk(SmallFileSystem::Kind(kind), {{QStringLiteral("weather_city.ini"), old}});
    if (!disk.isMounted())
        QSKIP("a small file system needs mount rights");
    platform::setProgramFolderOverride(disk.path());
    const QString added = YDKUserManager::instance()->getCities(33).at(0);
    const QByteArray changed
        = dialog == QLatin1String("add") ? old + gbk(QLatin1Char(',') + added) : gbk(QStringLiteral("北京市,广州市"));

    YDKWeatherCitySettingDlg page(nullptr);
    // As the user does: tick in the dialog, then click its 确定.
    const auto confirm = [&] {
        QWidget *content = nullptr;
        std::unique_ptr<QWidget> owner;
        if (dialog == QLatin1String("add")) {
            auto *add = new YDKAddWeatherCityDlg(&page);
            owner.reset(add);
            add->show();
            QTest::mouseClick(add->provinceGroup()->button(33), Qt::LeftButton);
            QTest::mouseClick(add->cityBoxes().at(0), Qt::LeftButton);
            content = add;
        } else {
            auto *remove = new YDKDeleteWeatherCityDlg(YDKWeatherCitySettingDlg::splitCities(page.lastText()), &page);
            owner.reset(remove);
            remove->show();
            QTest::mouseClick(remove->cityBoxes().at(1), Qt::LeftButton);
            content = remove;
        }
        QPushButton *ok = nullptr;
        for (QPushButton *button : content->findChildren<QPushButton *>()) {
            if (button->text() == QStringLiteral("确定"))
                ok = button;
        }
        QVERIFY(ok);
        QTest::mouseClick(ok, Qt::LeftButton);
    };

    confirm();
    QCOMPARE(disk.contents(), (QMap<QString, QByteArray> {{QStringLiteral("weather_city.ini"), old}}));
    QCOMPARE(m_reports.size(), 1);
    QVERIFY2(m_reports.at(0).contains(QDir::toNativeSeparators(YDKWeatherCitySettingDlg::cityFilePath()))
            && m_reports.at(0).contains(cause),
        qPrintable(m_reports.at(0)));
    QCOMPARE(buttonTexts(page), QStringList({"北京市", "上海市", "广州市"}));

    QVERIFY(kind == SmallFileSystem::Full ? disk.makeRoom() : disk.makeWritable());
    confirm();
    QCOMPARE(disk.contents(), (QMap<QString, QByteArray> {{QStringLiteral("weather_city.ini"), changed}}));
    QCOMPARE(m_reports.size(), 1);
    QCOMPARE(
        buttonTexts(page), YDKWeatherCitySettingDlg::splitCities(QTextCodec::codecForName("GBK")->toUnicode(changed)));
    platform::setProgramFolderOverride(QString());
}

// The page reads the first 16 kB of a list; an added name still goes after all of it.
void tst_WeatherCity::addKeepsTheWholeFile()
{
    const QByteArray old = gbk(QStringLiteral("北京市,") + QString(20000, ',') + QStringLiteral("上海市"));
    writeFile(old);
    YDKWeatherCitySettingDlg page(nullptr);
    emit page.addCity({QStringLiteral("广州市")});
    QCOMPARE(fileBytes(), old + gbk(QStringLiteral(",广州市")));
    QVERIFY(m_reports.isEmpty());
}

void tst_WeatherCity::provinces()
{
    writeFile(QByteArray());
    YDKWeatherCitySettingDlg page(nullptr);
    YDKAddWeatherCityDlg dialog(&page);
    const QList<QAbstractButton *> buttons = dialog.provinceGroup()->buttons();
    QCOMPARE(buttons.size(), 34);
    for (int i = 0; i < buttons.size(); ++i) {
        QAbstractButton *button = dialog.provinceGroup()->button(i);
        QCOMPARE(gridCell(button), QPoint(i / 7 + 1, i % 7));
    }
    QCOMPARE(dialog.provinceGroup()->button(0)->text(), QStringLiteral("河北省"));
    QCOMPARE(dialog.provinceGroup()->button(33)->text(), QStringLiteral("湖北省"));

    dialog.provinceGroup()->button(33)->click();
    const QStringList cities = YDKUserManager::instance()->getCities(33);
    QVERIFY(cities.contains(QStringLiteral("武汉市")));
    QCOMPARE(dialog.cityBoxes().size(), cities.size());
    for (int i = 0; i < cities.size(); ++i) {
        QCheckBox *box = dialog.cityBoxes().at(i);
        QCOMPARE(box->text(), cities.at(i));
        QCOMPARE(box->objectName(), QStringLiteral("checkBox"));
        QVERIFY(!box->isChecked());
        QCOMPARE(gridCell(box), QPoint(i / 7 + 1, i % 7));
    }
}

void tst_WeatherCity::switchingProvinceDropsMarks()
{
    writeFile(gbk(QStringLiteral("北京市")));
    YDKWeatherCitySettingDlg page(nullptr);
    YDKAddWeatherCityDlg dialog(&page);
    dialog.provinceClick(15);
    dialog.cityBoxes().at(0)->setChecked(true);
    dialog.provinceClick(33);
    for (QCheckBox *box : dialog.cityBoxes())
        QVERIFY(!box->isChecked());
    dialog.cityBoxes().at(0)->setChecked(true);
    dialog.cityBoxes().at(2)->setChecked(true);
    QSignalSpy closed(&dialog, &YDKAddWeatherCityDlg::closeWidget);
    dialog.doCommit();
    QCOMPARE(closed.count(), 1);
    const QStringList cities = YDKUserManager::instance()->getCities(33);
    QCOMPARE(fileBytes(), gbk(QStringLiteral("北京市,") + cities.at(0) + QLatin1Char(',') + cities.at(2)));
    QCOMPARE(page.cityButtons().size(), 3);
}

void tst_WeatherCity::deleteDialogKeepsChecked()
{
    writeFile(gbk(QStringLiteral("北京市,上海市,广州市,深圳市,杭州市")));
    YDKWeatherCitySettingDlg page(nullptr);
    YDKDeleteWeatherCityDlg dialog(YDKWeatherCitySettingDlg::splitCities(page.lastText()), &page);
    QCOMPARE(dialog.cityBoxes().size(), 5);
    for (int i = 0; i < 5; ++i) {
        QVERIFY(dialog.cityBoxes().at(i)->isChecked());
        QCOMPARE(gridCell(dialog.cityBoxes().at(i)), QPoint(i / 4 + 1, i % 4));
    }
    dialog.cityBoxes().at(1)->setChecked(false);
    dialog.cityBoxes().at(4)->setChecked(false);
    dialog.doCommit();
    QCOMPARE(fileBytes(), gbk(QStringLiteral("北京市,广州市,深圳市")));
    QCOMPARE(buttonTexts(page), QStringList({"北京市", "广州市", "深圳市"}));
}

void tst_WeatherCity::subDialogsOpenBesideTheirButton_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<QPointF>("at"); // the page's place, as fractions of the screen's free room
    QTest::newRow("add, page at the top left") << "addCityButton" << QPointF(0, 0);
    QTest::newRow("add, page at the bottom right") << "addCityButton" << QPointF(1, 1);
    QTest::newRow("delete, page in the middle") << "deleteCityButton" << QPointF(0.5, 0.5);
    QTest::newRow("delete, page at the bottom right") << "deleteCityButton" << QPointF(1, 1);
}

void tst_WeatherCity::subDialogsOpenBesideTheirButton()
{
    QFETCH(QString, button);
    QFETCH(QPointF, at);
    writeFile(gbk(QStringLiteral("北京市")));
    const QRect available = QGuiApplication::primaryScreen()->availableGeometry();
    YDKWeatherCitySettingDlg page(nullptr);
    page.resize(636, 350);
    page.move(available.x() + int((available.width() - page.width()) * at.x()),
        available.y() + int((available.height() - page.height()) * at.y()));
    page.show();
    QVERIFY(QTest::qWaitForWindowExposed(&page, 10000));
    auto *opener = page.findChild<QPushButton *>(button);
    QVERIFY(opener && opener->isVisible());

    QRect dialog;
    QTimer::singleShot(0, [&dialog] {
        if (QWidget *modal = QApplication::activeModalWidget()) {
            dialog = QRect(modal->pos(), modal->size());
            modal->close();
        }
    });
    opener->click();
    QVERIFY(dialog.isValid());
    const QRect control(opener->mapToGlobal(QPoint(0, 0)), opener->size());
    if (dialog.width() <= available.width())
        QVERIFY2(available.contains(dialog), qPrintable(QStringLiteral("dialog off the screen")));
    else
        QCOMPARE(dialog.left(), available.left());
    QVERIFY(dialog.top() >= available.top() && dialog.bottom() <= available.bottom());
    const bool below = dialog.top() == control.bottom() + 1;
    const bool above = dialog.bottom() == control.top() - 1;
    QVERIFY2(below || above, qPrintable(QStringLiteral("dialog not against its button")));
    QVERIFY(dialog.left() <= control.right() && dialog.right() >= control.left());
}

QTEST_MAIN(tst_WeatherCity)
#include "tst_weathercity.moc"
