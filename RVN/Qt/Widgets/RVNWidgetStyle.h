// The widget library's way of styling: a widget reads its style-sheet resource whole and sets it
// on itself. The library's resources (style sheets under ":/qsses/", images under ":/icons/")
// are registered on first use.
#pragma once

class QString;
class QWidget;

// Sets the file's text (read as Latin-1) as the widget's style sheet; nothing when the file
// cannot be opened.
void loadStyleSheet(QWidget *widget, const QString &path);
void ensureRVNWidgetsResources();
