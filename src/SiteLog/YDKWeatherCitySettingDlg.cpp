/*
 * Shows favourite cities as buttons, with the city file as the master copy and m_text as its last
 * decoded text. Changes arrive through the addCity and updateCity signals, whose slots write the
 * file and then rebuild the buttons from a fresh read. Because of that order the buttons show what
 * the file holds, also after a failed write. A click on a city hands its name to the forecast
 * window and closes the page.
 */
#include "YDKWeatherCitySettingDlg.h"

#include "RVNBaseUtils.h"
#include "RVNPopupPlacement.h"
#include "YDKAddWeatherCityDlg.h"
#include "YDKAtomicFile.h"
#include "YDKDeleteWeatherCityDlg.h"
#include "YDKDialog.h"
#include "YDKResources.h"
#include "YDKSiteLogLog.h"
#include "YDKWeatherForecastDlg.h"
#include "YDKWriteFailureText.h"

#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QMessageBox>
#include <QPushButton>
#include <QScrollArea>
#include <QTextCodec>
#include <QVBoxLayout>

#include <algorithm>
#include <cerrno>

namespace {

const QString kCityFile = QStringLiteral("weather_city.ini");
const QString kDefaultCity = QStringLiteral("北京市");
const QString kOpenFailed = QStringLiteral("无法创建文件");
constexpr int kGridColumns = 4;
// A damaged or foreign file must not turn into thousands of buttons: the list keeps this many
// names of at most this length, and no more of the file is read than such a list can take.
constexpr int kMaxCities = 100;
constexpr int kMaxCityNameLength = 32;
// A full list fits well inside: 100 names of 32 characters at two bytes each plus 99 commas are
// 6499 bytes, against 16384.
constexpr qint64 kMaxFileBytes = 16 * 1024;

const char kCityButtonStyle[] = "QPushButton{color:black;font-size:14px;border:1px solid #d5d8da;background:white;}"
                                "QPushButton:hover{color:white;border:1px solid #7abdff;background:#72a3d4;}";

YDKWeatherCitySettingDlg::OpenHook &openHook()
{
    // Kept inside the function so that it is built on first use, whatever order other statics
    // start in. An empty hook means QFile::open.
    static YDKWeatherCitySettingDlg::OpenHook hook;
    return hook;
}

YDKWeatherCitySettingDlg::ReportHook &reportHook()
{
    static YDKWeatherCitySettingDlg::ReportHook hook;
    return hook;
}

bool openFile(QFile &file, QIODevice::OpenMode mode)
{
    return openHook() ? openHook()(file, mode) : file.open(mode);
}

// The file's bytes stay in the local code page of the ini files.
QTextCodec *fileCodec()
{
    return QTextCodec::codecForName("GBK");
}

// The list is the user's own: it is replaced whole or kept as it was, never cut short by a full
// or read-only disk. An existing file keeps its permissions.
bool writeCityFile(const QString &path, const QByteArray &bytes, int *errorNumber)
{
    const QFileInfo info(path);
    // A list the user made read-only stays so, as an open for writing would refuse it.
    if (info.exists() && !info.isWritable()) {
        *errorNumber = EACCES;
        return false;
    }
    const auto permissions = info.exists() ? info.permissions() : YDKAtomicFile::kNewFilePermissions;
    YDKAtomicFile::Writer writer(path);
    // commit runs only after a successful append, so a failed append never reaches it. In both
    // failure cases the error number comes from the writer.
    const bool written = writer.append(bytes.constData(), bytes.size())
        && writer.commit(permissions) == YDKAtomicFile::Result::Written;
    *errorNumber = written ? 0 : writer.errorNumber();
    return written;
}

QPushButton *imageButton(const QString &picture, const QString &hover, QWidget *parent)
{
    auto *button = new QPushButton(parent);
    button->setFixedSize(133, 41);
    button->setStyleSheet(QStringLiteral("QPushButton{border-image: url(%1);}QPushButton:hover{border-image: url(%2);}")
                              .arg(picture, hover));
    return button;
}

} // namespace

YDKWeatherCitySettingDlg::YDKWeatherCitySettingDlg(YDKWeatherForecastDlg *forecast)
    : QWidget(nullptr)
    , m_forecast(forecast)
{
    ensureYDKResources();
    if (!readFile(m_text)) {
        // A first start has no list yet: it begins with the capital, written without a report.
        // A list that is there but cannot be read stays as it is.
        int error = 0;
        if (!QFileInfo::exists(cityFilePath())
            && !writeCityFile(cityFilePath(), fileCodec()->fromUnicode(kDefaultCity), &error))
            qCWarning(lcSiteLog).noquote() << kCityFile << ": the first list cannot be written, error" << error;
        // Also used when the file exists but could not be opened: the page then shows this one
        // city while the file keeps its own list.
        m_text = kDefaultCity;
    }
    // These are the page's own signals, so a sub-dialog needs just a pointer to the page to report
    // a change.
    connect(this, &YDKWeatherCitySettingDlg::addCity, this, &YDKWeatherCitySettingDlg::doAddCity);
    connect(this, &YDKWeatherCitySettingDlg::updateCity, this, &YDKWeatherCitySettingDlg::doUpdateCity);

    auto *cities = new QWidget;
    // With setWidgetResizable the content can grow with the area but does not get lower than this,
    // so a smaller area scrolls instead of squeezing the rows.
    cities->setMinimumHeight(980);
    m_cityGrid = new QGridLayout;
    for (int column = 0; column < kGridColumns; ++column)
        m_cityGrid->setColumnMinimumWidth(column, 136);
    auto *citiesLayout = new QVBoxLayout(cities);
    citiesLayout->addLayout(m_cityGrid);
    citiesLayout->addStretch();
    buildCityButtons(splitCities(m_text));

    auto *scroll = new QScrollArea(this);
    scroll->setMinimumHeight(280);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidget(cities);

    auto *deleteButton = imageButton(
        QStringLiteral(":/res/Images/deletecity_bg.png"), QStringLiteral(":/res/Images/deletecity_hover.png"), this);
    deleteButton->setObjectName(QStringLiteral("deleteCityButton"));
    connect(deleteButton, &QPushButton::clicked, this, &YDKWeatherCitySettingDlg::doDeleteCityDlg);
    auto *addButton = imageButton(
        QStringLiteral(":/res/Images/addcity_bg.png"), QStringLiteral(":/res/Images/addcity_hover.png"), this);
    addButton->setObjectName(QStringLiteral("addCityButton"));
    connect(addButton, &QPushButton::clicked, this, &YDKWeatherCitySettingDlg::doAddCityDialog);
    auto *bottom = new QHBoxLayout;
    bottom->addWidget(deleteButton);
    bottom->addWidget(addButton);
    bottom->addStretch();

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(scroll);
    layout->addStretch();
    layout->addLayout(bottom);
}

YDKWeatherCitySettingDlg::~YDKWeatherCitySettingDlg() = default;

QString YDKWeatherCitySettingDlg::cityFilePath()
{
    // The name is appended without a separator, so exePath() has to end with one.
    return exePath() + kCityFile;
}

QStringList YDKWeatherCitySettingDlg::splitCities(const QString &text)
{
    QStringList names;
    // Splitting an empty text would give one empty piece, which would be logged as an ignored
    // entry.
    if (text.isEmpty())
        return names;
    int ignored = 0;
    for (const QString &piece : text.split(QLatin1Char(','))) {
        // isPrint() refuses control characters, so a name with a line break inside or after it is
        // dropped.
        const bool plain = !piece.isEmpty() && piece.size() <= kMaxCityNameLength
            && std::all_of(piece.cbegin(), piece.cend(), [](QChar c) { return c.isPrint(); });
        // The limit counts accepted names: in "A,,B" the empty piece adds to ignored and uses up
        // no place.
        if (plain && names.size() < kMaxCities)
            names.append(piece);
        else
            ++ignored;
    }
    if (ignored > 0)
        qCWarning(lcSiteLog).noquote() << kCityFile << ":" << ignored
                                       << "entries ignored (empty, not a plain name of at most" << kMaxCityNameLength
                                       << "characters, or beyond" << kMaxCities << "cities)";
    return names;
}

void YDKWeatherCitySettingDlg::setOpenHook(OpenHook hook)
{
    openHook() = std::move(hook);
}

void YDKWeatherCitySettingDlg::setReportHook(ReportHook hook)
{
    reportHook() = std::move(hook);
}

bool YDKWeatherCitySettingDlg::readFile(QString &text) const
{
    // Cleared before the open, so a failure leaves the caller with an empty text and not the
    // previous one.
    text.clear();
    QFile file(cityFilePath());
    if (!openFile(file, QIODevice::ReadOnly | QIODevice::Text))
        return false;
    const QByteArray bytes = file.read(kMaxFileBytes);
    if (!file.atEnd())
        qCWarning(lcSiteLog).noquote() << kCityFile << ": only its first" << kMaxFileBytes << "bytes are read";
    text = fileCodec()->toUnicode(bytes);
    return true;
}

void YDKWeatherCitySettingDlg::reportOpenFailure() const
{
    report(kOpenFailed);
}

void YDKWeatherCitySettingDlg::report(const QString &text) const
{
    if (reportHook()) {
        reportHook()(text);
        return;
    }
    QMessageBox::critical(nullptr, QStringLiteral("提示"), text, QMessageBox::Ok);
}

void YDKWeatherCitySettingDlg::buildCityButtons(const QStringList &names)
{
    for (const QString &name : names) {
        // Numbering goes on from the buttons already there, so m_buttons has to be cleared before
        // a rebuild. With four columns, i = 5 gives row 2, column 1.
        const int i = m_buttons.size();
        auto *button = new QPushButton(QIcon(QStringLiteral(":/res/Images/city_bt_icon.png")), name);
        button->setFixedSize(133, 41);
        button->setStyleSheet(QString::fromUtf8(kCityButtonStyle));
        m_cityGrid->addWidget(button, i / kGridColumns + 1, i % kGridColumns);
        m_cityGrid->setRowMinimumHeight(i / kGridColumns + 1, 34);
        connect(button, &QPushButton::clicked, this, &YDKWeatherCitySettingDlg::selectedCityClick);
        m_buttons.append(button);
    }
}

void YDKWeatherCitySettingDlg::rebuildCityButtons()
{
    for (QPushButton *button : qAsConst(m_buttons)) {
        // deleteLater() waits for the event loop; hiding keeps the old buttons from showing in the
        // same cells as the new ones until then.
        button->hide();
        button->deleteLater();
    }
    m_buttons.clear();
    // A failed read leaves m_text empty, so after the report the page has no buttons.
    if (!readFile(m_text))
        reportOpenFailure();
    buildCityButtons(splitCities(m_text));
}

void YDKWeatherCitySettingDlg::selectedCityClick()
{
    // The clicked button's text is the city name. Without a sending button the page just closes.
    auto *button = qobject_cast<QPushButton *>(sender());
    if (button && m_forecast)
        m_forecast->doChangeCity(button->text());
    closeAllWidget();
}

void YDKWeatherCitySettingDlg::openBesideButton(QDialog &dialog)
{
    // Sized before it is placed, so that the position can suit the final size. sender() still
    // names the clicked button here, because this runs inside the slot that the click called.
    dialog.adjustSize();
    const auto *button = qobject_cast<const QWidget *>(sender());
    RVNPopupPlacement::moveBeside(&dialog, button ? button : static_cast<const QWidget *>(this));
    // exec() returns after the dialog is closed, so the callers can keep it on the stack.
    dialog.exec();
}

void YDKWeatherCitySettingDlg::doAddCityDialog()
{
    YDKDialog dialog(false, parentWidget());
    dialog.setFixedWidth(866);
    dialog.setTitle(QStringLiteral("添加常用城市"));
    auto *content = new YDKAddWeatherCityDlg(this);
    connect(content, &YDKAddWeatherCityDlg::closeWidget, &dialog, &QDialog::close);
    dialog.setContentWidget(content);
    openBesideButton(dialog);
}

void YDKWeatherCitySettingDlg::doDeleteCityDlg()
{
    // Read again before the boxes are made: confirming replaces the file with the ticked names, so
    // they must come from its present content and not from an older m_text.
    if (!readFile(m_text))
        reportOpenFailure();
    YDKDialog dialog(false, parentWidget());
    dialog.setFixedWidth(440);
    dialog.setTitle(QStringLiteral("删除城市"));
    auto *content = new YDKDeleteWeatherCityDlg(splitCities(m_text), this);
    // The content closes just itself; this connection closes the dialog around it and so ends
    // exec().
    connect(content, &YDKDeleteWeatherCityDlg::closeWidget, &dialog, &QDialog::close);
    dialog.setContentWidget(content);
    openBesideButton(dialog);
}

void YDKWeatherCitySettingDlg::doAddCity(const QStringList &names)
{
    if (!readFile(m_text)) {
        // Appending to a list that could not be read could glue a name to an unseen last one.
        reportOpenFailure();
        rebuildCityButtons();
        return;
    }
    const QString known = m_text;
    // The names go after the file's whole bytes, also those past what the page reads.
    QByteArray bytes;
    {
        // Opened without the Text flag, so the bytes come unchanged, line ends included. The inner
        // block closes the file before writeCities replaces it.
        QFile file(cityFilePath());
        if (!openFile(file, QIODevice::ReadOnly)) {
            reportOpenFailure();
            rebuildCityButtons();
            return;
        }
        bytes = file.readAll();
    }
    // Each new name brings its own comma. With "A" in the file, B and C give ",B,C"; with an empty
    // file the first name goes without one, giving "B,C".
    QString added;
    for (int i = 0; i < names.size(); ++i) {
        // Present anywhere in the text, even inside a longer name, counts as listed.
        if (known.contains(names.at(i)))
            continue;
        if (i == 0 && known.isEmpty())
            added += names.at(i);
        else
            added += QLatin1Char(',') + names.at(i);
    }
    // With nothing new the file is not touched, but the page is still rebuilt.
    if (!added.isEmpty())
        writeCities(bytes + fileCodec()->fromUnicode(added));
    rebuildCityButtons();
}

void YDKWeatherCitySettingDlg::doUpdateCity(const QStringList &names)
{
    // The names replace the whole text, so a city missing from them is removed.
    writeCities(fileCodec()->fromUnicode(names.join(QLatin1Char(','))));
    rebuildCityButtons();
}

void YDKWeatherCitySettingDlg::writeCities(const QByteArray &bytes) const
{
    int error = 0;
    if (writeCityFile(cityFilePath(), bytes, &error))
        return;
    const QString path = QDir::toNativeSeparators(cityFilePath());
    report(QStringLiteral("常用城市没有保存，文件 %1 保持原样。\n").arg(path)
        + YDKWriteFailureText::cause(QFileInfo(cityFilePath()).absolutePath(), error) + QLatin1Char('\n')
        + YDKWriteFailureText::advice(error, QStringLiteral("重试")));
}

void YDKWeatherCitySettingDlg::closeAllWidget()
{
    close();
    emit closeWidget();
}
