// Print settings that the preview and the nest-print window both carry from one spreadsheet
// control to another.
#pragma once

class QAxWidget;

// Print area, row and column headings, scale, header and footer (a header or footer that does
// not split into three parts is left alone).
void copyPrintAreaLabelsScaleAndTexts(QAxWidget *from, QAxWidget *to);
