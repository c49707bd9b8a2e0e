// Appending a run of items to a QVector in one step: the painter's glyph stores grow by whole
// texts, and item-by-item appends would check the room once per glyph.
#pragma once

#include <QVarLengthArray>
#include <QVector>

#include <algorithm>

namespace cellvector {

// Appends count items of from, starting at start; from may be to itself.
template<typename T> inline void appendPart(QVector<T> &to, const QVector<T> &from, int start, int count)
{
    const int at = to.size();
    to.resize(at + count);
    std::copy(from.constData() + start, from.constData() + start + count, to.data() + at);
}

template<typename T, int N> inline void appendAll(QVector<T> &to, const QVarLengthArray<T, N> &from)
{
    const int at = to.size();
    to.resize(at + from.size());
    std::copy(from.constBegin(), from.constEnd(), to.data() + at);
}

} // namespace cellvector
