// Works out the arithmetic of range texts such as "[10-2,12/4]" or "[min(3,10/2),12]" so both
// ends are plain numbers: "[8,3]", "[3,12]". Values are computed in single precision and written
// with 15 significant digits ("0.300000011920929"); operands used in no operation keep their text.
#pragma once

#include <QString>

// The range with its groups, min/max calls and ends replaced by their values; the empty text
// ("no range") for anything that is not a well-formed range. Throws RVNException
// ("Illegal floating number [%s]") when a min or max argument is not a number.
QString evaluateRangeFormula(QString text);

// Postfix form of an arithmetic text: each token followed by one space. A '-' at the start or
// right after '(' is a sign, turned into a subtraction from 0.
QString infixToPostfix(QString text);

// True when the incoming operator goes on top of `top` without popping it.
bool isHigherPriority(QString incoming, QString top);

// The value of a postfix text; the empty text when it is not computable (missing operands,
// stray parentheses).
QString evaluatePostfix(QString text);
