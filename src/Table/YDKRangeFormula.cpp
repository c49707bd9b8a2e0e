/*
 * Evaluates a range by rewriting its text until only two plain ends remain. Plain parenthesised
 * groups are replaced first, innermost outwards, then min calls, then max calls, and finally the
 * two ends. Each piece of arithmetic passes through infixToPostfix and then a stack evaluator,
 * which reports failure as nullopt; a failure at any stage makes the whole range empty. Finished
 * results are kept in a cache per thread.
 */
#include "YDKRangeFormula.h"

#include "RVNBaseUtils.h"

#include <QHash>
#include <QRegularExpression>
#include <QStringList>
#include <optional>

namespace {
const QString Operators = QStringLiteral("+-/*()");

bool isOperator(QChar c)
{
    return Operators.contains(c);
}

QString numberText(float value)
{
    return QString::number(double(value), 'g', 15);
}

// The engine proper: nullopt where the text has no defined value, so that no caller ever pops
// an empty stack or loops on it.
std::optional<QString> evaluate(const QString &postfix)
{
    QString text = postfix;
    static const QRegularExpression trailingSpace(QStringLiteral("\\s*$"));
    // infixToPostfix ends its text with a space, which would otherwise split off an empty last
    // token and be refused below.
    text.remove(trailingSpace);
    const QStringList tokens = text.split(QLatin1Char(' '));
    QStringList stack;
    for (const QString &token : tokens) {
        // Only a one-character token is an operator, so a negative number such as "-2" stays an
        // operand.
        if (token.size() == 1 && QStringLiteral("+-*/").contains(token.at(0))) {
            if (stack.size() < 2)
                return std::nullopt;
            // The right operand was pushed last and comes off first: "8 2 -" must give 6, not -6.
            const float right = stack.takeLast().toFloat();
            const float left = stack.takeLast().toFloat();
            float result = 0;
            switch (token.at(0).unicode()) {
            case '+': result = left + right; break;
            case '-': result = left - right; break;
            case '*': result = left * right; break;
            default: result = left / right; break;
            }
            stack.append(numberText(result));
        } else if (token.isEmpty() || token.contains(QLatin1Char('(')) || token.contains(QLatin1Char(')'))) {
            return std::nullopt;
        } else {
            // Operands stay text until an operation uses them, so a lone "3.10" comes back
            // unchanged.
            stack.append(token);
        }
    }
    if (stack.isEmpty())
        return std::nullopt;
    return stack.takeLast();
}

std::optional<QString> compute(const QString &infix)
{
    if (infix.isEmpty())
        return std::nullopt;
    return evaluate(infixToPostfix(infix));
}

// min/max: replaces each call by the chosen argument until none is left.
bool reduceCalls(QString &text, const QRegularExpression &re, bool takeSmaller)
{
    // A call contains no fewer characters than one step of the guard, so the starting length is
    // enough for all of them.
    for (int guard = text.size(); guard >= 0; --guard) {
        const QRegularExpressionMatch m = re.match(text);
        if (!m.hasMatch())
            return true;
        const QString whole = m.captured(0);
        const int comma = whole.indexOf(QLatin1Char(','));
        // Cuts off the four characters of "min(" or "max(". For "min(3,10/2)" the comma is at 5,
        // so this computes "3" and the next line "10/2", which gives 5.
        const std::optional<QString> a = compute(whole.left(comma).mid(4));
        const std::optional<QString> b = compute(whole.mid(comma + 1).chopped(1));
        if (!a || !b)
            return false;
        const double first = strToFloat(*a);
        const double second = strToFloat(*b);
        // On equal values the first argument is kept.
        const bool pickSecond = takeSmaller ? first > second : first < second;
        // Replaces every identical call in the text at once. The chosen value is rewritten as a
        // number, so an argument "3.10" becomes "3.1" here.
        text.replace(whole, numberText(float(pickSecond ? second : first)));
    }
    return false;
}
} // namespace

namespace {

QString evaluateUncached(QString text)
{
    // Compiled once: configurations evaluate a formula per measured cell while they load.
    static const QRegularExpression minCall(QStringLiteral("(min)"));
    static const QRegularExpression maxCall(QStringLiteral("(max)"));
    // Matches anything but digits, comma, dot, operators and brackets. Since a space counts as
    // foreign too, ranges must come without blanks.
    static const QRegularExpression foreign(QStringLiteral("[^,.\\+\\-*/0-9\\(\\)\\[\\]]"));
    static const QRegularExpression commaPlus(QStringLiteral("(,\\+)"));
    static const QRegularExpression parenPlus(QStringLiteral("(\\(\\+)"));
    // Excludes commas and inner parentheses, so it matches innermost groups and leaves the
    // argument lists of two-argument calls alone.
    static const QRegularExpression group(QStringLiteral("(\\()[^,\\(\\)]*(\\))"));
    // The first argument may hold no parenthesis, so with nested min calls the inner one is
    // matched first.
    static const QRegularExpression minPair(QStringLiteral("(min\\()[^\\(,]*(,)[^\\),]*(\\))"));
    static const QRegularExpression maxPair(QStringLiteral("(max\\()[^\\(,]*(,)[^\\),]*(\\))"));
    static const QRegularExpression invalidEnd(QStringLiteral("\\(|\\)|[a-zA-Z]"));
    QString check = text;
    // Works on a copy: the words min and max are allowed, and any other letter left over is
    // foreign.
    check.remove(minCall);
    check.remove(maxCall);
    if (check.isEmpty() || check.contains(foreign))
        return QString();

    // A plus sign after a comma or an opening parenthesis is dropped, because infixToPostfix
    // treats only a minus as a sign: "[1,+2]" becomes "[1,2]".
    text.replace(commaPlus, QStringLiteral(","));
    text.replace(parenPlus, QStringLiteral("("));

    // Each replacement removes the group it matched, so the loop ends; the guard only bounds it.
    for (int guard = text.size(); guard >= 0; --guard) {
        const QRegularExpressionMatch m = group.match(text);
        if (!m.hasMatch())
            break;
        const QString whole = m.captured(0);
        // Strips the two parentheses; an empty group has no value and ends the evaluation.
        const std::optional<QString> value = compute(whole.mid(1, whole.size() - 2));
        if (!value)
            return QString();
        text.replace(whole, *value);
    }

    // Min calls go before max calls, so "max(min(1,2),3)" first becomes "max(1,3)" and then 3.
    if (!reduceCalls(text, minPair, true) || !reduceCalls(text, maxPair, false))
        return QString();

    const QStringList pieces = text.split(QLatin1Char(','));
    if (pieces.size() < 2)
        return QString();
    // Drops the opening bracket of the first end; the next line drops the closing one of the
    // second. "[10-2,12/4]" leaves "10-2" and "12/4".
    const QString firstEnd = pieces.at(0).mid(1);
    // chopped() must not be asked for more characters than there are, and this piece can be empty.
    const QString secondEnd = pieces.at(1).chopped(qMin(1, pieces.at(1).size()));
    // Letters or parentheses still present belong to a call or group that could not be reduced.
    if (firstEnd.contains(invalidEnd) || secondEnd.contains(invalidEnd))
        return QString();

    const std::optional<QString> first = compute(firstEnd);
    const std::optional<QString> second = compute(secondEnd);
    if (!first || !second)
        return QString();
    // Put the values in place of the ends themselves: replacing the end texts wherever they
    // occur would also hit the other end ("[1+1,1+1+1]" must not become "[2,2+1]").
    QStringList result = pieces;
    result[0] = pieces.at(0).left(1) + *first;
    // Only what follows the second end, normally its bracket, is carried over from the piece.
    result[1] = *second + pieces.at(1).mid(secondEnd.size());
    return result.join(QLatin1Char(','));
}

} // namespace

QString evaluateRangeFormula(QString text)
{
    // A table's configuration and its measured items evaluate the same few ranges at every
    // open, each through a dozen pattern matches; the value depends on the text alone. A text
    // that throws is not kept, so it throws again.
    thread_local QHash<QString, QString> known;
    // Looks for the key rather than a non-empty value, so a refused range is remembered too.
    const auto hit = known.constFind(text);
    if (hit != known.constEnd())
        return *hit;
    QString value = evaluateUncached(text);
    // Bounds the cache at 512 texts per thread by emptying it whole; the cost is only computing
    // them again.
    if (known.size() >= 512)
        known.clear();
    known.insert(text, value);
    return value;
}

QString infixToPostfix(QString text)
{
    // A space separates tokens in the output, so none may come from the input.
    text.remove(QLatin1Char(' '));
    QString output;
    QStringList stack;
    const int n = text.size();
    for (int i = 0; i < n; ++i) {
        const QChar c = text.at(i);
        if (!isOperator(c)) {
            int end = i + 1;
            while (end < n && !isOperator(text.at(end)))
                ++end;
            output += text.mid(i, end - i) + QLatin1Char(' ');
            // Steps back by one because the loop's own increment moves on to the operator.
            i = end - 1;
        } else if (c == QLatin1Char('-') && i == 0) {
            // "-2+3" becomes "0 2 - 3 +", which is 1.
            output += QLatin1String("0 ");
            stack.append(QStringLiteral("-"));
        } else if (stack.isEmpty() || c == QLatin1Char('(')) {
            // Writes only the zero; the minus itself is handled in the next round as an ordinary
            // operator.
            if (c == QLatin1Char('(') && i + 1 < n && text.at(i + 1) == QLatin1Char('-'))
                output += QLatin1String("0 ");
            stack.append(QString(c));
        } else if (c == QLatin1Char(')')) {
            bool matched = false;
            while (!stack.isEmpty() && !matched) {
                const QString top = stack.takeLast();
                matched = top == QLatin1String("(");
                if (!matched)
                    output += top + QLatin1Char(' ');
            }
            if (!matched)
                output += QLatin1String(") "); // unbalanced: leave it for the evaluator to refuse

        } else {
            const QString incoming(c);
            // Operators of equal priority are popped first, which makes them group from the left:
            // "8-3-2" becomes "8 3 - 2 -", which is 3.
            while (!stack.isEmpty() && !isHigherPriority(incoming, stack.last()))
                output += stack.takeLast() + QLatin1Char(' ');
            stack.append(incoming);
        }
    }
    // An opening parenthesis that was never closed is written out here as well, and evaluate
    // refuses it.
    while (!stack.isEmpty())
        output += stack.takeLast() + QLatin1Char(' ');
    return output;
}

bool isHigherPriority(QString incoming, QString top)
{
    if (incoming == QLatin1String("+") || incoming == QLatin1String("-"))
        return top == QLatin1String("(");
    // Multiplication and division do not go above each other, so "8/4*2" is worked out from the
    // left as 4.
    return top == QLatin1String("+") || top == QLatin1String("-") || top == QLatin1String("(");
}

QString evaluatePostfix(QString text)
{
    return evaluate(text).value_or(QString());
}
