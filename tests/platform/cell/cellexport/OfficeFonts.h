// The fonts the office suite may lay the exported files out with in the tests: those the
// project installs. The URW set that other packages bring along (ghostscript's) takes over the
// Latin families and moves the suite's line breaks, which is the machine's matter, not the file's.
#pragma once

#include <QDir>
#include <QFile>
#include <QProcessEnvironment>

// The environment for an office suite started from folder, whose font configuration is kept
// there.
inline QProcessEnvironment officeEnvironment(const QDir &folder)
{
    const QString fonts = folder.filePath(QStringLiteral("fonts.conf"));
    QFile conf(fonts);
    if (!conf.exists() && conf.open(QIODevice::WriteOnly)) {
        conf.write("<?xml version=\"1.0\"?>\n<!DOCTYPE fontconfig SYSTEM \"fonts.dtd\">\n<fontconfig>\n"
                   "<include ignore_missing=\"yes\">/etc/fonts/fonts.conf</include>\n"
                   "<selectfont><rejectfont><glob>/usr/share/fonts/*/urw-base35/*</glob>"
                   "<glob>/usr/share/fonts/X11/Type1/*</glob></rejectfont></selectfont>\n</fontconfig>\n");
        conf.close();
    }
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("FONTCONFIG_FILE"), fonts);
    return env;
}
