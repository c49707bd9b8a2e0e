#include "CellFormula.h"

#include "CellWorkbook.h"

#include <QHash>
#include <QLocale>
#include <QRegularExpression>
#include <cmath>

namespace {

struct Value
{
    double number = 0;
    QString error; // non-empty: an error text such as "#NAME?"
};

// Nesting of parentheses, signs and references to other formulas; deeper formulas (only damaged
// or hostile documents have them) give "#VALUE!" instead of exhausting the stack.
constexpr int MaxDepth = 1000;

class Evaluator
{
public:
    Evaluator(const CellSheet &sheet, QHash<quint64, Value> &memo, QHash<quint64, bool> &busy, int &depth)
        : m_sheet(sheet)
        , m_memo(memo)
        , m_busy(busy)
        , m_depth(depth)
    {
    }

    Value run(const QString &formula)
    {
        m_text = formula;
        m_pos = formula.startsWith(QLatin1Char('=')) ? 1 : 0;
        Value v = expression();
        skipBlanks();
        if (v.error.isEmpty() && m_pos < m_text.size())
            v.error = QStringLiteral("#NAME?");
        return v;
    }

    Value cellValue(int c, int r)
    {
        if (!m_sheet.isCell(c, r))
            return {0, QStringLiteral("#REF!")};
        const quint64 key = (quint64(quint32(r)) << 32) | quint32(c);
        const auto it = m_memo.constFind(key);
        if (it != m_memo.constEnd())
            return *it;
        const Cell &cell = m_sheet.cell(c, r);
        Value v;
        if (!cell.formula.isEmpty()) {
            if (m_busy.value(key))
                return {0, QStringLiteral("#VALUE!")};
            if (m_depth > MaxDepth)
                return {0, QStringLiteral("#VALUE!")};
            m_busy.insert(key, true);
            ++m_depth;
            Evaluator inner(m_sheet, m_memo, m_busy, m_depth);
            v = inner.run(cell.formula);
            --m_depth;
            m_busy.remove(key);
        } else if (cell.hasNumber) {
            v.number = cell.number;
        } else {
            bool ok = false;
            const double d = cell.text.trimmed().toDouble(&ok);
            v.number = ok ? d : 0;
        }
        m_memo.insert(key, v);
        return v;
    }

private:
    void skipBlanks()
    {
        while (m_pos < m_text.size() && m_text[m_pos].isSpace())
            ++m_pos;
    }
    bool take(QChar ch)
    {
        skipBlanks();
        if (m_pos < m_text.size() && m_text[m_pos] == ch) {
            ++m_pos;
            return true;
        }
        return false;
    }

    Value expression()
    {
        Value left = term();
        for (;;) {
            if (take(QLatin1Char('+'))) {
                const Value right = term();
                left = combine(left, right, left.number + right.number);
            } else if (take(QLatin1Char('-'))) {
                const Value right = term();
                left = combine(left, right, left.number - right.number);
            } else {
                return left;
            }
        }
    }

    Value term()
    {
        Value left = factor();
        for (;;) {
            if (take(QLatin1Char('*'))) {
                const Value right = factor();
                left = combine(left, right, left.number * right.number);
            } else if (take(QLatin1Char('/'))) {
                const Value right = factor();
                if (left.error.isEmpty() && right.error.isEmpty() && right.number == 0)
                    left = {0, QStringLiteral("#DIV/0!")};
                else
                    left = combine(left, right, left.number / (right.number == 0 ? 1 : right.number));
            } else {
                return left;
            }
        }
    }

    static Value combine(const Value &a, const Value &b, double result)
    {
        if (!a.error.isEmpty())
            return a;
        if (!b.error.isEmpty())
            return b;
        return {result, QString()};
    }

    // A reference "A1" / "$A$1" at the current position; false (position unchanged) otherwise.
    bool reference(int *c, int *r)
    {
        static const QRegularExpression re(QStringLiteral("\\G\\$?([A-Za-z]{1,3})\\$?([0-9]{1,7})(?![A-Za-z0-9_(])"));
        const auto m
            = re.match(m_text, m_pos, QRegularExpression::NormalMatch, QRegularExpression::AnchoredMatchOption);
        if (!m.hasMatch())
            return false;
        *c = CellFormula::columnNumber(m.captured(1));
        *r = m.captured(2).toInt();
        m_pos = m.capturedEnd();
        return true;
    }

    Value factor()
    {
        if (m_depth > MaxDepth)
            return {0, QStringLiteral("#VALUE!")};
        ++m_depth;
        const Value v = primary();
        --m_depth;
        return v;
    }

    Value primary()
    {
        skipBlanks();
        if (take(QLatin1Char('-'))) {
            Value v = factor();
            v.number = -v.number;
            return v;
        }
        if (take(QLatin1Char('+')))
            return factor();
        if (take(QLatin1Char('('))) {
            const Value v = expression();
            if (!v.error.isEmpty())
                return v;
            if (!take(QLatin1Char(')')))
                return {0, QStringLiteral("#NAME?")};
            return v;
        }
        if (m_pos >= m_text.size())
            return {0, QStringLiteral("#NAME?")};
        if (m_text[m_pos].isDigit() || m_text[m_pos] == QLatin1Char('.')) {
            const int start = m_pos;
            while (m_pos < m_text.size() && (m_text[m_pos].isDigit() || m_text[m_pos] == QLatin1Char('.')))
                ++m_pos;
            bool ok = false;
            const double d = m_text.mid(start, m_pos - start).toDouble(&ok);
            return ok ? Value {d, QString()} : Value {0, QStringLiteral("#NAME?")};
        }
        if (m_text.midRef(m_pos).startsWith(QLatin1String("#REF!"))) {
            m_pos += 5;
            return {0, QStringLiteral("#REF!")};
        }
        int c = 0, r = 0;
        if (reference(&c, &r))
            return cellValue(c, r);
        // A function call.
        const int start = m_pos;
        while (m_pos < m_text.size() && m_text[m_pos].isLetter())
            ++m_pos;
        const QString name = m_text.mid(start, m_pos - start).toUpper();
        if (name.isEmpty() || !take(QLatin1Char('(')))
            return {0, QStringLiteral("#NAME?")};
        QVector<double> values;
        QString error;
        int counted = 0;
        if (!take(QLatin1Char(')'))) {
            do {
                skipBlanks();
                const int save = m_pos;
                int c1 = 0, r1 = 0, c2 = 0, r2 = 0;
                if (reference(&c1, &r1) && take(QLatin1Char(':')) && (skipBlanks(), reference(&c2, &r2))) {
                    // Ranges reaching past the sheet take the cells it has.
                    const int rowEnd = std::min(std::max(r1, r2), m_sheet.rows);
                    const int colEnd = std::min(std::max(c1, c2), m_sheet.cols);
                    for (int rr = std::max(1, std::min(r1, r2)); rr <= rowEnd; ++rr) {
                        for (int cc = std::max(1, std::min(c1, c2)); cc <= colEnd; ++cc) {
                            const Value v = cellValue(cc, rr);
                            if (!v.error.isEmpty() && error.isEmpty())
                                error = v.error;
                            values.append(v.number);
                            if (m_sheet.isCell(cc, rr) && isNumeric(m_sheet.cell(cc, rr)))
                                ++counted;
                        }
                    }
                    continue;
                }
                m_pos = save;
                const Value v = expression();
                if (!v.error.isEmpty() && error.isEmpty())
                    error = v.error;
                values.append(v.number);
                ++counted;
            } while (take(QLatin1Char(',')));
            if (!take(QLatin1Char(')')))
                return {0, QStringLiteral("#NAME?")};
        }
        if (!error.isEmpty())
            return {0, error};
        double sum = 0;
        for (double v : values)
            sum += v;
        if (name == QLatin1String("SUM"))
            return {sum, QString()};
        if (name == QLatin1String("COUNT"))
            return {double(counted), QString()};
        if (name == QLatin1String("AVERAGE")) {
            if (values.isEmpty())
                return {0, QStringLiteral("#DIV/0!")};
            return {sum / values.size(), QString()};
        }
        if (name == QLatin1String("MIN") || name == QLatin1String("MAX")) {
            if (values.isEmpty())
                return {0, QString()};
            double best = values.first();
            for (double v : values)
                best = name == QLatin1String("MIN") ? std::min(best, v) : std::max(best, v);
            return {best, QString()};
        }
        if (name == QLatin1String("ROUND")) {
            if (values.size() != 2)
                return {0, QStringLiteral("#NAME?")};
            const double scale = std::pow(10.0, std::round(values[1]));
            return {std::round(values[0] * scale) / scale, QString()};
        }
        return {0, QStringLiteral("#NAME?")};
    }

    static bool isNumeric(const Cell &cell)
    {
        if (cell.hasNumber || !cell.formula.isEmpty())
            return true;
        bool ok = false;
        cell.text.trimmed().toDouble(&ok);
        return ok;
    }

    const CellSheet &m_sheet;
    QHash<quint64, Value> &m_memo;
    QHash<quint64, bool> &m_busy;
    int &m_depth;
    QString m_text;
    int m_pos = 0;
};

QString resultText(const Value &v)
{
    return v.error.isEmpty() ? CellFormula::numberText(v.number) : v.error;
}

} // namespace

QString CellFormula::evaluate(const QString &formula, const CellSheet &sheet)
{
    QHash<quint64, Value> memo;
    QHash<quint64, bool> busy;
    int depth = 0;
    Evaluator e(sheet, memo, busy, depth);
    return resultText(e.run(formula));
}

void CellFormula::recompute(CellSheet &sheet)
{
    QHash<quint64, Value> memo;
    QHash<quint64, bool> busy;
    int depth = 0;
    Evaluator e(sheet, memo, busy, depth);
    const CellSheet &read = sheet; // reading gives a blank row no cells
    for (int r = 1; r <= sheet.rows; ++r) {
        for (int c = 1; c <= sheet.cols; ++c) {
            if (!read.cell(c, r).formula.isEmpty())
                sheet.cell(c, r).text = resultText(e.cellValue(c, r));
        }
    }
}

QString CellFormula::shiftReferences(const QString &formula, bool rows, int at, int count)
{
    static const QRegularExpression ref(QStringLiteral("(\\$?)([A-Za-z]{1,3})(\\$?)([0-9]{1,7})(?![A-Za-z0-9_(])(?::("
                                                       "\\$?)([A-Za-z]{1,3})(\\$?)([0-9]{1,7})(?![A-Za-z0-9_(]))?"));
    const int end = at - count; // deletion: first line after the deleted ones
    QString out;
    int last = 0;
    auto it = ref.globalMatch(formula);
    while (it.hasNext()) {
        const auto m = it.next();
        // Letters directly before belong to a longer name, not a reference.
        if (m.capturedStart() > 0 && formula[m.capturedStart() - 1].isLetterOrNumber())
            continue;
        out += formula.midRef(last, m.capturedStart() - last);
        last = m.capturedEnd();
        const bool range = !m.captured(6).isEmpty();
        int c1 = columnNumber(m.captured(2)), r1 = m.captured(4).toInt();
        int c2 = range ? columnNumber(m.captured(6)) : c1, r2 = range ? m.captured(8).toInt() : r1;
        int &lo = rows ? r1 : c1;
        int &hi = rows ? r2 : c2;
        bool gone = false;
        if (count >= 0) {
            if (lo >= at)
                lo += count;
            if (hi >= at)
                hi += count;
        } else if (!range) {
            if (lo >= at && lo < end)
                gone = true;
            else if (lo >= end)
                lo += count, hi = lo;
        } else {
            const int nlo = lo < at ? lo : (lo >= end ? lo + count : at);
            const int nhi = hi < at ? hi : (hi >= end ? hi + count : at - 1);
            gone = nhi < nlo;
            lo = nlo;
            hi = nhi;
        }
        if (gone) {
            out += QLatin1String("#REF!");
            continue;
        }
        out += m.captured(1) + columnLetters(c1) + m.captured(3) + QString::number(r1);
        if (range)
            out += QLatin1Char(':') + m.captured(5) + columnLetters(c2) + m.captured(7) + QString::number(r2);
    }
    out += formula.midRef(last);
    return out;
}

int CellFormula::columnNumber(const QString &letters)
{
    int n = 0;
    for (const QChar ch : letters) {
        const ushort u = ch.toUpper().unicode();
        if (u < 'A' || u > 'Z')
            return 0;
        n = n * 26 + (u - 'A' + 1);
    }
    return n;
}

QString CellFormula::columnLetters(int column)
{
    QString s;
    while (column > 0) {
        const int d = (column - 1) % 26;
        s.prepend(QChar(ushort('A' + d)));
        column = (column - 1) / 26;
    }
    return s;
}

QString CellFormula::numberText(double value)
{
    if (value == 0)
        return QStringLiteral("0"); // no "-0"
    const double a = std::fabs(value);
    const char form = a >= 1e-6 && a < 1e15 ? 'f' : 'g';
    return QString::number(value, form, QLocale::FloatingPointShortest);
}
