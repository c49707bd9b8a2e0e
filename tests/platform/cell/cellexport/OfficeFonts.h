// The fonts the office suite may lay the exported files out with in the tests: those the
// project installs. The URW set that other packages bring along (ghostscript's) takes over the
// Latin families and moves the suite's line breaks, which is the machine's matter, not the file's.
#pragma once

#include "CellBiffStyles.h"
#include "CellWorkbook.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStringList>

// The environment for an office suite started from folder, whose font configuration is kept
// there in the file named conf: the project's fonts, and of the URW set only the font files in
// accepted (fontconfig rejects a file before it looks at its family); none of the families in
// rejected.
inline QProcessEnvironment officeEnvironment(const QDir &folder, const QString &conf = QStringLiteral("fonts.conf"),
    const QStringList &accepted = {}, const QStringList &rejected = {})
{
    const auto globs = [](const QStringList &files) {
        QByteArray out;
        for (const QString &file : files)
            out += "<glob>" + file.toHtmlEscaped().toUtf8() + "</glob>";
        return out;
    };
    const auto patterns = [](const QStringList &families) {
        QByteArray out;
        for (const QString &family : families)
            out += "<pattern><patelt name=\"family\"><string>" + family.toHtmlEscaped().toUtf8()
                + "</string></patelt></pattern>";
        return out;
    };
    const QString fonts = folder.filePath(conf);
    QFile file(fonts);
    if (!file.exists() && file.open(QIODevice::WriteOnly)) {
        file.write("<?xml version=\"1.0\"?>\n<!DOCTYPE fontconfig SYSTEM \"fonts.dtd\">\n<fontconfig>\n"
                   "<include ignore_missing=\"yes\">/etc/fonts/fonts.conf</include>\n<selectfont>"
            + (accepted.isEmpty() ? QByteArray() : "<acceptfont>" + globs(accepted) + "</acceptfont>")
            + "<rejectfont><glob>/usr/share/fonts/*/urw-base35/*</glob><glob>/usr/share/fonts/X11/Type1/*</glob>"
            + patterns(rejected) + "</rejectfont></selectfont>\n</fontconfig>\n");
        file.close();
    }
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("FONTCONFIG_FILE"), fonts);
    return env;
}

// The font files of a family on this machine, as fontconfig lists them.
inline QStringList fontFiles(const QString &family)
{
    QProcess list;
    list.start(QStringLiteral("fc-list"), {QStringLiteral(":family=") + family, QStringLiteral("file")});
    if (!list.waitForFinished(30000))
        return {};
    QStringList files;
    for (QString line : QString::fromUtf8(list.readAllStandardOutput()).split(QLatin1Char('\n'))) {
        line = line.trimmed();
        if (line.endsWith(QLatin1Char(':')))
            line.chop(1);
        if (!line.isEmpty())
            files << line;
    }
    return files;
}

// The families a workbook of book names: those this machine prints its fonts with.
inline QStringList namedFamilies(const CellWorkbook &book)
{
    QStringList families {CellBiffStyles::baseFamily()};
    for (const QString &family : book.fonts)
        families << CellBiffStyles::printedFamily(family);
    families.removeDuplicates();
    return families;
}

// The environment of an office suite that has the families the workbook of book names (where
// this machine prints Arial with a URW family, that one too), or lacks them: then it lays the
// cells out with fonts of its own choosing, as on a recipient's machine without them.
inline QProcessEnvironment suiteFonts(const QDir &folder, const CellWorkbook &book, bool named)
{
    const QStringList families = namedFamilies(book);
    if (!named)
        return officeEnvironment(folder, QStringLiteral("fonts-without.conf"), {}, families);
    QStringList files;
    for (const QString &family : families)
        files << fontFiles(family);
    return officeEnvironment(folder, QStringLiteral("fonts-named.conf"), files);
}
