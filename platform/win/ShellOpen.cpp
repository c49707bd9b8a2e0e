#include "ShellOpen.h"

#include "ProcessStart.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMimeDatabase>
#include <QSet>
#include <QStandardPaths>
#include <QTextStream>
#include <QUrl>

namespace {

platform::ShellOpenHandler &openHandler()
{
    static platform::ShellOpenHandler h;
    return h;
}

// The folders of one XDG kind: the home one first, then the shared ones.
QStringList xdgFolders(
    const char *homeVariable, const QString &homeDefault, const char *sharedVariable, const QString &sharedDefault)
{
    QString home = qEnvironmentVariable(homeVariable);
    if (home.isEmpty() || !QDir::isAbsolutePath(home))
        home = QDir::homePath() + homeDefault;
    QString shared = qEnvironmentVariable(sharedVariable);
    if (shared.isEmpty())
        shared = sharedDefault;
    QStringList folders {home};
    for (const QString &folder : shared.split(QLatin1Char(':'), Qt::SkipEmptyParts)) {
        if (QDir::isAbsolutePath(folder))
            folders.append(folder);
    }
    return folders;
}

// The values of one key of one group of a desktop-entry style file, split at ";".
QStringList entryValues(const QString &path, const QString &group, const QString &key)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return {};
    QTextStream in(&file);
    in.setCodec("UTF-8");
    bool inGroup = false;
    QStringList values;
    while (!in.atEnd()) {
        const QString line = in.readLine().trimmed();
        if (line.startsWith(QLatin1Char('['))) {
            inGroup = line == QLatin1Char('[') + group + QLatin1Char(']');
            continue;
        }
        const int equals = line.indexOf(QLatin1Char('='));
        if (inGroup && equals > 0 && line.left(equals).trimmed() == key)
            values += line.mid(equals + 1).trimmed().split(QLatin1Char(';'), Qt::SkipEmptyParts);
    }
    return values;
}

// Whether a desktop entry of the applications folders offers itself for one of the types.
bool entryOpens(const QString &applications, const QSet<QString> &types)
{
    QDir folder(applications);
    const QFileInfoList entries = folder.entryInfoList({QStringLiteral("*.desktop")}, QDir::Files | QDir::Readable);
    for (const QFileInfo &entry : entries) {
        const QString path = entry.filePath();
        const QString group = QStringLiteral("Desktop Entry");
        // A hidden entry is one the user deleted.
        if (entryValues(path, group, QStringLiteral("Hidden")).value(0) == QLatin1String("true"))
            continue;
        for (const QString &type : entryValues(path, group, QStringLiteral("MimeType"))) {
            if (types.contains(type))
                return true;
        }
    }
    return false;
}

// The desktop's opener, which hands a file or an address to the application the user chose for
// it; a web address without one goes to the browser the environment names, as the desktop's own
// launchers do. Empty when there is none.
QString opener(const QUrl &url)
{
    const QString program = QStandardPaths::findExecutable(QStringLiteral("xdg-open"));
    if (!program.isEmpty() || url.isLocalFile())
        return program;
    QString browser = qEnvironmentVariable("DEFAULT_BROWSER");
    if (browser.isEmpty())
        browser = qEnvironmentVariable("BROWSER");
    return browser.isEmpty() ? QString() : QStandardPaths::findExecutable(browser);
}

} // namespace

bool platform::desktopHasApplicationFor(const QString &path)
{
    const QMimeType mime = QMimeDatabase().mimeTypeForFile(path);
    QSet<QString> types {mime.name()};
    for (const QString &type : mime.allAncestors())
        types.insert(type);
    for (const QString &alias : mime.aliases())
        types.insert(alias);

    const QStringList config
        = xdgFolders("XDG_CONFIG_HOME", QStringLiteral("/.config"), "XDG_CONFIG_DIRS", QStringLiteral("/etc/xdg"));
    const QStringList data = xdgFolders("XDG_DATA_HOME", QStringLiteral("/.local/share"), "XDG_DATA_DIRS",
        QStringLiteral("/usr/local/share:/usr/share"));
    QStringList lists;
    for (const QString &folder : config)
        lists.append(folder + QStringLiteral("/mimeapps.list"));
    for (const QString &folder : data) {
        lists.append(folder + QStringLiteral("/applications/mimeapps.list"));
        lists.append(folder + QStringLiteral("/applications/defaults.list"));
    }
    for (const QString &list : qAsConst(lists)) {
        for (const QString &type : qAsConst(types)) {
            for (const char *group : {"Default Applications", "Added Associations"}) {
                if (!entryValues(list, QLatin1String(group), type).isEmpty())
                    return true;
            }
        }
    }
    for (const QString &folder : data) {
        if (entryOpens(folder + QStringLiteral("/applications"), types))
            return true;
    }
    return false;
}

bool platform::shellOpen(const QString &target)
{
    if (openHandler())
        return openHandler()(target);
    const QFileInfo info(target);
    if (info.isFile() && !desktopHasApplicationFor(target))
        return false;
    QUrl url = info.exists() ? QUrl::fromLocalFile(info.absoluteFilePath()) : QUrl(target, QUrl::TolerantMode);
    // The opener takes an argument that begins with "-" for one of its options: such a target
    // is a file's name (an attachment called "-v.pdf"), handed over as its full address.
    if (url.toEncoded().startsWith('-'))
        url = QUrl::fromLocalFile(info.absoluteFilePath());
    // Through the one detached start, so the opener and the application it starts begin as the
    // updater's installer does: their own session, every signal at its default, nothing of this
    // program's open but the standard streams.
    const QString program = opener(url);
    return !program.isEmpty() && platform::startDetached(program, {QString::fromUtf8(url.toEncoded())});
}

void platform::setShellOpenHandler(ShellOpenHandler handler)
{
    openHandler() = std::move(handler);
}
