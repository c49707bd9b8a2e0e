/*
 * Keeps one project's two reminder settings in memory, read once from an INI file at construction.
 * The setters write the file and then the member; other projects share the file under their own
 * ids. The constructor and write() each open their own QSettings and set its codec before touching
 * a value.
 */
#include "YDKSytConfig.h"

#include "YDKTestAccountLog.h"

#include <QDir>
#include <QSettings>
#include <QStandardPaths>
#include <QTextCodec>

namespace {

// The project id takes the place of %0 and names the INI section: id "P1" gives
// "P1/arr_spacetime", the key arr_spacetime in [P1].
const QString kArrKey = QStringLiteral("%0/arr_spacetime");
const QString kTempKey = QStringLiteral("%0/temp_spacetime");

// The file stays readable by the Windows builds, which write it in the local code page.
void useFileCodec(QSettings &settings)
{
    settings.setIniCodec(QTextCodec::codecForName("GBK"));
}

} // namespace

YDKSytConfig::YDKSytConfig(const QString &projectId, QObject *parent)
    : QObject(parent)
    , m_projectId(projectId)
{
    QSettings settings(filePath(), QSettings::IniFormat);
    useFileCodec(settings);
    // A missing or non-numeric value becomes 0.
    m_arrSpaceTime = settings.value(kArrKey.arg(m_projectId), 0).toInt();
    m_tempSpaceTime = settings.value(kTempKey.arg(m_projectId), 0).toInt();
}

YDKSytConfig::~YDKSytConfig() = default;

void YDKSytConfig::setArrSpaceTime(int days)
{
    // A failed write is only logged, so the new value still applies in memory for this object's
    // lifetime.
    write(kArrKey, days);
    m_arrSpaceTime = days;
}

void YDKSytConfig::setTempSpaceTime(int degrees)
{
    write(kTempKey, degrees);
    m_tempSpaceTime = degrees;
}

void YDKSytConfig::write(const QString &key, int value)
{
    QSettings settings(filePath(), QSettings::IniFormat);
    useFileCodec(settings);
    settings.setValue(key.arg(m_projectId), value);
    // sync() writes now, so that status() reports the outcome of this write.
    settings.sync();
    if (settings.status() != QSettings::NoError)
        qCWarning(lcTestAccount).noquote() << "sytConfig write failed: " + settings.fileName();
}

QString YDKSytConfig::filePath()
{
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation);
    if (!QDir(folder).exists())
        QDir().mkpath(folder);
    return folder + QLatin1String("/sytConfig.ini");
}
