// Writes a json::Value as text. Styled text is what the operation records carry: three-blank
// indentation per level, " : " between key and value, one member per line and one
// line break at the end. Compact text has no blanks and no line breaks.
#pragma once

#include "JsonValue.h"

#include <string>
#include <string_view>

namespace json {

std::string writeStyled(const Value &value);
std::string writeCompact(const Value &value);

// The one escaping rule of both modes: the double quote, the backslash and the control
// characters below 0x20 are escaped ("\b", "\f", "\n", "\r", "\t", else "\u" and four
// upper-case hex digits); every other byte, UTF-8 sequences included, is copied unchanged.
std::string quoted(std::string_view text);

} // namespace json
