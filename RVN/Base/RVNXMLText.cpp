/*
 * Scans and decodes XML text and holds the per-thread caches of short strings. The search,
 * replacement and "=" functions work only on their arguments and keep nothing between calls. The
 * two caches are thread-local, so equal texts are shared within one thread and no lock is needed.
 */
#include "RVNXMLText.h"

#include <algorithm>

RVNXMLSharedTexts &RVNXMLSharedTexts::names()
{
    thread_local RVNXMLSharedTexts texts;
    return texts;
}

RVNXMLSharedTexts &RVNXMLSharedTexts::values()
{
    thread_local RVNXMLSharedTexts texts;
    return texts;
}

int findSubString(const QString &sub, const QString &text, int from)
{
    // A negative from is refused here because indexOf would count it from the end of the text. A
    // start one past the last fit still gets through: "bc" in "abc" from 2 gives 4 > 4, false, and
    // indexOf itself returns -1.
    if (sub.isEmpty() || from < 0 || from + sub.size() > text.size() + 1)
        return -1;
    return text.indexOf(sub, from);
}

QString xmlUnescape(const QString &text, bool lineBreaks)
{
    // Most values are short and hold no reference: looked through here, without a call.
    const QChar *begin = text.constData();
    const QChar *end = begin + text.size();
    const QChar *found = std::find(begin, end, QLatin1Char('&'));
    if (found == end)
        return text;
    int amp = int(found - begin);

    struct Reference
    {
        QLatin1String name;
        QChar replacement;
        bool lineBreak;
    };
    static const Reference references[] = {
        {QLatin1String("&lt;"), QLatin1Char('<'), false},
        {QLatin1String("&gt;"), QLatin1Char('>'), false},
        {QLatin1String("&amp;"), QLatin1Char('&'), false},
        {QLatin1String("&apos;"), QLatin1Char('\''), false},
        {QLatin1String("&quot;"), QLatin1Char('"'), false},
        {QLatin1String("&#xA;"), QLatin1Char('\n'), true},
        {QLatin1String("&#xa;"), QLatin1Char('\n'), true},
        {QLatin1String("&#xD;"), QLatin1Char('\r'), true},
        {QLatin1String("&#xd;"), QLatin1Char('\r'), true},
    };

    QString result;
    // Every replacement is shorter than its reference, so the result cannot outgrow this.
    result.reserve(text.size());
    int done = 0;
    while (amp >= 0) {
        result.append(text.midRef(done, amp - done));
        done = amp;
        for (const Reference &ref : references) {
            if ((!ref.lineBreak || lineBreaks) && text.midRef(amp, ref.name.size()) == ref.name) {
                result.append(ref.replacement);
                done = amp + ref.name.size();
                break;
            }
        }
        // No known reference starts here: the "&" is kept and the search resumes behind it.
        // "&amp;lt;" becomes "&lt;" and stays so, because done is already past the replaced part.
        if (done == amp) {
            result.append(QLatin1Char('&'));
            ++done;
        }
        amp = text.indexOf(QLatin1Char('&'), done);
    }
    result.append(text.midRef(done));
    return result;
}

int findEqualsOutsideQuotes(const QString &text, int from, int end)
{
    int doubles = 0;
    int singles = 0;
    for (int i = from; i < end; ++i) {
        const ushort c = text.at(i).unicode();
        // In "k=1"=v, quotation marks included, the "=" at index 2 follows one double mark and is
        // skipped; the one at index 5 follows two and is returned.
        if (c == '"')
            ++doubles;
        else if (c == '\'')
            ++singles;
        else if (c == '=' && doubles % 2 == 0 && singles % 2 == 0)
            return i;
    }
    return -1;
}
