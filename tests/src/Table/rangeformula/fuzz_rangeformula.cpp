// Arbitrary texts through the range evaluator: it must end, never read outside its stacks, and
// either give a range or the empty text (or the documented illegal-number exception).
#include "RVNException.h"
#include "YDKRangeFormula.h"

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QString text = QString::fromUtf8(reinterpret_cast<const char *>(data), int(size));
    try {
        evaluateRangeFormula(text);
    } catch (const RVNException &) {
    }
    infixToPostfix(text);
    evaluatePostfix(text);
    return 0;
}
