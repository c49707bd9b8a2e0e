/*
 * Reloads both ledgers periodically and turns their entries into reminders. A timer tick counts
 * down to refresh(), which replaces the rows of each ledger, updates the accumulated temperatures,
 * marks the entries near a limit and then shows one dialog for both. The marks lie in the models,
 * as roles on the entries and as two properties per model, and the dialog code reads those
 * properties. init() has to come first, since without models a refresh loads nothing. Open editors
 * hold a refresh back until the last one reports its closing.
 */
#include "YDKTestAccountModelMgr.h"

#include "YDKAccumulatedTemperature.h"
#include "YDKServerManager.h"
#include "YDKSytConfig.h"
#include "YDKTestAccountLog.h"
#include "YDKTestAccountModel.h"
#include "YDKTestAccountNames.h"
#include "YDKTestAccountTime.h"
#include "YDKWarringDialog.h"

#include <QApplication>
#include <QDate>
#include <QDesktopWidget>
#include <QScreen>

using namespace testaccount;

namespace {

constexpr int kCallsBetweenRefreshes = 60;
const QString kSameCondition = QStringLiteral("同条件养护");
constexpr int kTemperatureLimit = YDKAccumulatedTemperature::kLimit;
constexpr int kAgeLimitDays = 60;
const char kTemperatureWarned[] = "temp_Warring";
const char kAgeWarned[] = "arr_Warring";

// A property that was not set yet reads as false, so a model not evaluated so far raises no
// warning.
bool flag(const YDKTestAccountModel *model, const char *name)
{
    return model->property(name).toBool();
}

} // namespace

YDKTestAccountModelMgr *YDKTestAccountModelMgr::instance()
{
    static YDKTestAccountModelMgr manager;
    return &manager;
}

YDKTestAccountModelMgr::YDKTestAccountModelMgr()
    : m_timer(new YDKTestAccountTime(this, this))
{
}

YDKTestAccountModelMgr::~YDKTestAccountModelMgr()
{
    release();
}

void YDKTestAccountModelMgr::init(const QString &projectId, std::function<QString()> city)
{
    // Frees the previous project's models and settings first, so init can be called again for
    // another project.
    release();
    m_projectId = projectId;
    m_city = std::move(city);
    m_mortar = new YDKTestAccountModel;
    m_concrete = new YDKTestAccountModel;
    m_config = new YDKSytConfig(projectId);
    m_countdown = 0;
    m_timer->start();
}

// Can run repeatedly, since each pointer is null after its delete. The count of open editors is
// kept, so that their later editorClosed calls still balance; with the pending flag cleared, those
// calls start no refresh.
void YDKTestAccountModelMgr::release()
{
    delete m_mortar;
    m_mortar = nullptr;
    delete m_concrete;
    m_concrete = nullptr;
    delete m_config;
    m_config = nullptr;
    m_city = nullptr;
    m_refreshPending = false;
    m_timer->stop();
}

YDKTestAccountModel *YDKTestAccountModelMgr::modelOf(const QString &material) const
{
    if (material == kConcrete)
        return m_concrete;
    if (material == kMortar)
        return m_mortar;
    return nullptr;
}

void YDKTestAccountModelMgr::onTimeTick()
{
    // After a refresh the countdown is 60: the next 60 calls take it down to 0 and the one after
    // them refreshes.
    if (m_countdown > 0) {
        --m_countdown;
        return;
    }
    refresh();
    if (!m_refreshPending)
        m_countdown = kCallsBetweenRefreshes;
}

void YDKTestAccountModelMgr::refresh()
{
    if (m_openEditors > 0) {
        m_refreshPending = true;
        return;
    }
    m_refreshPending = false;
    if (m_mortar && m_concrete) {
        // Reset once for both ledgers, because evaluateWarnings only adds to the count.
        m_warningCount = 0;
        reload(m_mortar, kMortar);
        reload(m_concrete, kConcrete);
    }
    showWarningDialog();
}

void YDKTestAccountModelMgr::reload(YDKTestAccountModel *model, const QString &material)
{
    // Row 0 holds the titles and has to stay: with 5 rows, 4 are removed from row 1 on. Marks and
    // ticks kept on the entries go with them.
    if (model->rowCount() > 1)
        model->removeRows(1, model->rowCount() - 1);
    if (!YDKServerManager::instance()->getTestAccountAll(m_projectId, material, model))
        qCDebug(lcTestAccount).noquote() << "ledger not loaded: " + material;
    // Must precede the evaluation, which compares the accumulated sum with its limit. Both steps
    // also run after a failed load, so the warning properties are set anew.
    accumulateTemperatures(model);
    evaluateWarnings(model);
}

void YDKTestAccountModelMgr::refreshIfEmpty()
{
    // Fewer than 2 rows means that there is nothing but the title row.
    if (m_mortar && m_concrete && m_mortar->rowCount() < 2 && m_concrete->rowCount() < 2)
        refresh();
}

void YDKTestAccountModelMgr::evaluateWarnings(YDKTestAccountModel *model)
{
    if (!model)
        return;
    bool anyTemperature = false;
    bool anyAge = false;
    const QDate today = QDate::currentDate();
    for (int row = 1; row < model->rowCount(); ++row) {
        const bool reported = !model->data(model->index(row, ReportDate)).toString().isEmpty();
        // "---" (no temperatures yet) reads 0.
        const int temperature = int(model->data(model->index(row, AccTemperature)).toString().toDouble());
        // Warns once the remaining amount is within the configured lead. With a limit of 600 and a
        // lead of 50, a sum of 550 warns and 549 does not; a sum past the limit leaves a negative
        // rest and warns as well.
        const bool temperatureWarned
            = m_config && !reported && m_config->tempSpaceTime() >= kTemperatureLimit - temperature;
        model->setData(model->index(row, AccTemperature), temperatureWarned ? 1 : 0, TemperatureWarning);

        const QDate made
            = QDate::fromString(model->data(model->index(row, MakeDate)).toString(), QStringLiteral("yyyy-MM-dd"));
        // An unreadable making date counts as 0 days. The days are not capped at 60 here, unlike
        // the shown age: with a lead of 5 the warning starts on day 55 and goes on after day 60.
        const int days = made.isValid() ? int(made.daysTo(today)) : 0;
        const bool ageWarned = m_config && !reported && m_config->arrSpaceTime() >= kAgeLimitDays - days;
        model->setData(model->index(row, Age), ageWarned ? 1 : 0, AgeWarning);

        // An entry near both limits counts twice.
        m_warningCount += int(temperatureWarned) + int(ageWarned);
        anyTemperature = anyTemperature || temperatureWarned;
        anyAge = anyAge || ageWarned;
    }
    model->setProperty(kTemperatureWarned, anyTemperature);
    model->setProperty(kAgeWarned, anyAge);
}

void YDKTestAccountModelMgr::accumulateTemperatures(YDKTestAccountModel *model)
{
    const QString city = m_city ? m_city() : QString();
    if (!model || city.isEmpty())
        return;
    const QString format = QStringLiteral("yyyy-MM-dd");
    const QString today = QDate::currentDate().toString(format);
    auto shown = [model](int row, int column) { return model->data(model->index(row, column)).toString(); };
    for (int row = 1; row < model->rowCount(); ++row) {
        // An entry with another curing condition or with a report date keeps its stored
        // temperatures.
        if (shown(row, Curing) != kSameCondition || !shown(row, ReportDate).isEmpty())
            continue;
        const QString accumulated = shown(row, AccTemperature);
        if (accumulated != QLatin1String("---") && accumulated.toDouble() >= kTemperatureLimit)
            continue; // it has reached its testing age and counts no further
        const QString made = shown(row, MakeDate);
        if (!QDate::fromString(made, format).isValid())
            continue;
        const QVector<double> days = YDKServerManager::instance()->getAvgTemplate(city, made, today);
        if (days.isEmpty())
            continue; // no weather: keep what is stored rather than a made-up 0
        const QString sum
            = QString::number(YDKAccumulatedTemperature::shown(YDKAccumulatedTemperature::accumulate(days).sum));
        const QModelIndex index = model->index(row, AccTemperature);
        // Compares with the stored text, not the shown sum, so an unchanged total costs no service
        // call. A stored list "10,12" differs from the total "22" and is replaced by it.
        if (model->data(index, TemperatureList).toString() == sum)
            continue;
        // The model comes first because the update is given the model and the row number. If the
        // service refuses, that is logged and the model keeps the new total.
        model->setData(index, sum, TemperatureList);
        if (!YDKServerManager::instance()->updateTestAccount(QString(), row, model))
            qCDebug(lcTestAccount).noquote() << "accumulated temperature not stored: " + shown(row, SpecimenNo);
    }
}

void YDKTestAccountModelMgr::reevaluateAll()
{
    // Without the reset the entries would be counted on top of the previous pass. Before init and
    // after release both models are null and are skipped.
    m_warningCount = 0;
    evaluateWarnings(m_mortar);
    evaluateWarnings(m_concrete);
}

void YDKTestAccountModelMgr::editorOpened()
{
    ++m_openEditors;
}

void YDKTestAccountModelMgr::editorClosed()
{
    // Keeps an unmatched call from driving the count below 0, which would let a later editor open
    // without holding back the refresh.
    if (m_openEditors > 0)
        --m_openEditors;
    if (m_openEditors == 0 && m_refreshPending) {
        refresh();
        // Starts a full interval, so that the next tick does not reload again right after this
        // refresh.
        m_countdown = kCallsBetweenRefreshes;
    }
}

void YDKTestAccountModelMgr::showWarningDialog()
{
    if (m_dialogSuppressed || !m_mortar || !m_concrete)
        return;
    const bool concreteTemperature = flag(m_concrete, kTemperatureWarned);
    const bool concreteAge = flag(m_concrete, kAgeWarned);
    const bool mortarTemperature = flag(m_mortar, kTemperatureWarned);
    const bool mortarAge = flag(m_mortar, kAgeWarned);
    if (!concreteTemperature && !concreteAge && !mortarTemperature && !mortarAge)
        return;

    auto *dialog = new YDKWarringDialog(QApplication::desktop());
    dialog->setLines(concreteTemperature, concreteAge, mortarTemperature, mortarAge);
    dialog->setCount(m_warningCount);
    dialog->setWindowModality(Qt::ApplicationModal);
    dialog->show();
    const QRect available = QGuiApplication::primaryScreen()->availableGeometry();
    // Placed after show(), since the position depends on the dialog's final size. On an available
    // area 1920 wide starting at 0, a dialog 300 wide goes to x = 1614, leaving a margin of 6.
    dialog->move(available.x() + available.width() - dialog->width() - 6,
        available.y() + available.height() - dialog->height() - 6);
    dialog->raise();

    // Remembers just the newest dialog; this is the one that closeWarningDialog deletes.
    m_warningDialog = dialog;
    connect(dialog, &QObject::destroyed, this, &YDKTestAccountModelMgr::onMsgBoxClose);
}

void YDKTestAccountModelMgr::closeWarningDialog()
{
    // The delete emits destroyed, so onMsgBoxClose already runs within it. With no dialog
    // remembered the pointer is null and nothing happens.
    delete m_warningDialog;
    m_warningDialog = nullptr;
}

void YDKTestAccountModelMgr::onMsgBoxClose()
{
    // An older dialog going away must not make the manager forget the one it still shows.
    if (!sender() || sender() == m_warningDialog)
        m_warningDialog = nullptr;
}
