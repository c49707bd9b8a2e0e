// The look of the buttons of the toolkit's file dialog where the program embeds it in its own
// frames (choosing a picture, a stamp or attachments).
#pragma once

#include <QString>

// White text on the program's blue; under the mouse the colours swap.
QString fileDialogButtonStyle();
