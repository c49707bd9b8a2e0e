/*
 * Loads one text file, fetching it first if needed, and cuts it at "^" into picture numbers, a
 * summary and the rest as content. The constructor runs read from start to end; a failed download
 * or open returns early, and members filled up to then keep their values. The text has to be in
 * place before its pictures, because its first field names them.
 */
#include "YDKReadDisclosurFile.h"

#include "RVNBaseUtils.h"
#include "YDKMessageBox.h"
#include "YDKServerManager.h"
#include "YDKUtils.h"

#include <QFile>

namespace {

// Every project reads the texts of one province.
const QString kProvince = QStringLiteral("河北省");
const QChar kFieldSeparator = QLatin1Char('^');

} // namespace

YDKReadDisclosurFile::YDKReadDisclosurFile(const QString &id, const QString &folder, QObject *parent)
    : QObject(parent)
{
    read(id, folder);
}

YDKReadDisclosurFile::~YDKReadDisclosurFile() = default;

QString YDKReadDisclosurFile::textFileName(const QString &id)
{
    return QStringLiteral("%1_%2.txt").arg(kProvince, id);
}

QString YDKReadDisclosurFile::pictureFileName(const QString &number)
{
    return QStringLiteral("%1_%2.jpg").arg(kProvince, number);
}

bool YDKReadDisclosurFile::ensureFile(const QString &folder, const QString &name)
{
    if (fileExists(folder + name))
        return true;
    if (YDKServerManager::instance()->downloadTCFile(name, folder) == 1)
        return true;
    YDKMessageBox::showInfo(YDKServerManager::instance()->downloadFailureText(), nullptr);
    return false;
}

void YDKReadDisclosurFile::read(const QString &id, QString folder)
{
    folder += QStringLiteral("TCFiles/");
    if (!directoryExists(folder))
        createDir(folder);
    const QString name = textFileName(id);
    if (!ensureFile(folder, name))
        return;

    m_file = new QFile(folder + name, this);
    if (!m_file->open(QIODevice::ReadOnly))
        return;
    QByteArray bytes = m_file->readAll();
    m_file->close();
    const int nul = bytes.indexOf('\0');
    if (nul >= 0)
        bytes.truncate(nul);

    // split returns at least one element even for an empty text, so takeFirst always has something
    // to take.
    QStringList fields = QString::fromUtf8(bytes).split(kFieldSeparator);
    const QString numbers = fields.takeFirst();
    if (!numbers.isEmpty()) {
        // Two blanks in a row give an empty number, whose picture is fetched like any other.
        for (const QString &number : numbers.split(QLatin1Char(' '))) {
            const QString picture = pictureFileName(number);
            // Leaves before summary and content are set; the paths collected so far stay in the
            // list.
            if (!ensureFile(folder, picture))
                return;
            m_imagePaths.append(folder + picture);
        }
    }
    // The first field is already taken: "1 2^S^A^B" leaves three, giving summary "S" and content
    // "A^B", while "1^S^A" leaves two and sets neither.
    if (fields.size() > 2) {
        m_summary = fields.takeFirst();
        // A "^" inside the content survives the split.
        m_content = fields.join(kFieldSeparator);
    }
}
