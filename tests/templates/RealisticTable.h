// A full-size record table for benchmarks and checks of the open path: many sheets of a ruled
// form whose every cell holds a text (labels, measured values, results, remarks), with filling
// cells on every sheet. Built with the control's document builder; not part of the library.
#pragma once

#include <QByteArray>

struct RealisticTable
{
    QByteArray document; // the table file's first part
    QByteArray config; // its filling configuration
};

// sheets × rows × cols filled cells (at least 8 rows and 8 columns).
RealisticTable buildRealisticTable(int sheets = 10, int rows = 200, int cols = 30);
