// Writes the demo template library: make_templates OUT_DIR, or with --bench ID SHEETS PATH one
// table of SHEETS copies of a template's first sheet (not part of the library).
#include "TemplateLibrary.h"

#include <QCoreApplication>
#include <QStringList>
#include <QTextStream>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    QTextStream err(stderr);
    QString error;
    if (args.size() == 4 && args.at(0) == QLatin1String("--bench")) {
        bool ok = false;
        const int sheets = args.at(2).toInt(&ok);
        if (ok && writeBenchmarkTable(args.at(1), sheets, args.at(3), &error))
            return 0;
        err << (ok ? error : QStringLiteral("SHEETS must be a number")) << '\n';
        return 1;
    }
    if (args.size() != 1) {
        err << "usage: make_templates OUT_DIR | make_templates --bench ID SHEETS PATH\n";
        return 2;
    }
    if (!writeTemplateLibrary(args.at(0), &error)) {
        err << error << '\n';
        return 1;
    }
    return 0;
}
