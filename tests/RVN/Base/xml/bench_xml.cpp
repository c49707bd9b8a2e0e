// Loading and writing a 2 MiB table configuration document, the largest the program reads
// in one piece. Run: build/bin/bench_xml
#include "IRVNXMLDocumentPtr.h"

#include <QElapsedTimer>
#include <QRandomGenerator>
#include <QTextStream>

#include <algorithm>
#include <vector>

namespace {

// Sections of cells with attributes, option lists with Chinese text, indented as the writer
// leaves it.
QByteArray configurationDocument(int targetSize)
{
    // The fixed seed gives the same document in every run, so figures from two runs can be
    // compared.
    QRandomGenerator rng(7);
    // The random indexes below are bounded by 7, the length of this list; change both together.
    const char *names[] = {"检验批", "主控项目", "一般项目", "施工单位", "监理单位", "允许偏差", "合格"};
    QByteArray xml = "<?xml version=\"1.0\" encoding=\"utf-8\" ?>\r\n<cll version=\"3\">\r\n";
    int section = 0;
    // The size is checked between sections only, so the document ends slightly above the target
    // and no section is cut short.
    while (xml.size() < targetSize) {
        xml += "    <Sheet index=\"" + QByteArray::number(section++) + "\" name=\"" + names[rng.bounded(7)] + "\">\r\n";
        for (int i = 0; i < 40; ++i) {
            xml += "        <cell x=\"" + QByteArray::number(rng.bounded(300)) + "\" y=\""
                + QByteArray::number(rng.bounded(40)) + "\" sheet=\"0\" type=\"date\" format=\"yyyy-MM-dd\"/>\r\n";
        }
        xml += "        <list name=\"options\">";
        for (int i = 0; i < 6; ++i)
            xml += QByteArray(names[rng.bounded(7)]) + "&amp;" + QByteArray::number(i) + ";";
        xml += "</list>\r\n    </Sheet>\r\n";
    }
    xml += "</cll>\r\n";
    return xml;
}

struct Figures
{
    double best;
    double median;
};

// Times are in milliseconds. rounds must be at least 1, as front() needs an element. With 21
// rounds the sorted index 10 is the true median; an even count would give the upper of the two
// middle values.
template<typename F> Figures measure(F f, int rounds = 21)
{
    std::vector<double> times;
    for (int i = 0; i < rounds; ++i) {
        QElapsedTimer timer;
        timer.start();
        f();
        times.push_back(timer.nsecsElapsed() / 1e6);
    }
    std::sort(times.begin(), times.end());
    return {times.front(), times[times.size() / 2]};
}

} // namespace

int main()
{
    const QByteArray bytes = configurationDocument(2 * 1024 * 1024);
    IRVNXMLDocumentPtr document;
    // The reset is inside the timed call, so from the second round on, letting go of the previous
    // document counts as loading time.
    const Figures load = measure([&] {
        document.reset();
        if (!document.loadXMLFromBytes(bytes))
            qFatal("the benchmark document does not load");
    });
    QString text;
    const Figures write = measure([&] { text = document.xmlText(); });
    // d ends with the lambda, so its release is timed too.
    const Figures both = measure([&] {
        IRVNXMLDocumentPtr d;
        d.loadXMLFromBytes(bytes);
        text = d.xmlText();
    });

    QTextStream out(stdout);
    out << "document: " << bytes.size() << " bytes, written back " << text.toUtf8().size() << " bytes\n";
    out << QString::asprintf("load:         best %7.2f ms, median %7.2f ms\n", load.best, load.median);
    out << QString::asprintf("write:        best %7.2f ms, median %7.2f ms\n", write.best, write.median);
    out << QString::asprintf("load + write: best %7.2f ms, median %7.2f ms\n", both.best, both.median);
    // The exit code is 0 only when the text written back equals the input byte for byte, so the
    // generator has to keep to the writer's indents and \r\n line ends.
    return text.toUtf8() == bytes ? 0 : 1;
}
