#include "YDKFileDialogStyle.h"

QString fileDialogButtonStyle()
{
    // The white text of the buttons needs the blue under it: the toolkit's own dialog draws
    // them light grey otherwise.
    return QStringLiteral("QPushButton{color:#ffffff;} QPushButton:hover{color:#4C74A2;}"
                          "QPushButton{border:1px;height:25;background:#4b74a2;}"
                          "QPushButton:hover{background:#D6E2F3;}"
                          "QPushButton:disabled{background:#9fb3ca;}");
}
