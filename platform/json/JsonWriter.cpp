/*
 * Appends a value tree to a single output string, in styled or compact form. Both modes recurse
 * through objects member by member and share writeScalar for the other types and quoted for keys
 * and texts, so they differ in layout alone. The recursion goes as deep as the objects are nested.
 */
#include "JsonWriter.h"

namespace json {
namespace {

void writeScalar(const Value &value, std::string &out)
{
    switch (value.type()) {
    case Value::Type::Null: out += "null"; break;
    case Value::Type::Bool: out += value.boolValue() ? "true" : "false"; break;
    case Value::Type::Int: out += std::to_string(value.intValue()); break;
    case Value::Type::UInt: out += std::to_string(value.uintValue()); break;
    case Value::Type::String: out += quoted(value.text()); break;
    // Not reached, as both callers handle objects themselves.
    case Value::Type::Object: break;
    }
}

// Writes no indentation in front, as a member's value follows its key on the same line; indent is
// for the closing brace. No line break is added at the end either, so the caller can put a comma
// there first.
void writeStyledValue(const Value &value, const std::string &indent, std::string &out)
{
    if (value.type() != Value::Type::Object) {
        writeScalar(value, out);
        return;
    }
    if (value.members().empty()) {
        out += "{}";
        return;
    }
    out += "{\n";
    const std::string inner = indent + "   ";
    std::size_t left = value.members().size();
    for (const auto &member : value.members()) {
        out += inner;
        out += quoted(member.first);
        out += " : ";
        writeStyledValue(member.second, inner, out);
        // With two members the counter goes from 2 to 1 to 0, so only the first is followed by a
        // comma.
        if (--left > 0)
            out += ',';
        out += '\n';
    }
    out += indent;
    out += '}';
}

void writeCompactValue(const Value &value, std::string &out)
{
    if (value.type() != Value::Type::Object) {
        writeScalar(value, out);
        return;
    }
    out += '{';
    bool first = true;
    for (const auto &member : value.members()) {
        if (!first)
            out += ',';
        first = false;
        out += quoted(member.first);
        out += ':';
        writeCompactValue(member.second, out);
    }
    out += '}';
}

} // namespace

std::string quoted(std::string_view text)
{
    static const char hex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(text.size() + 2);
    out += '"';
    for (const char c : text) {
        // char may be signed, and a UTF-8 byte such as 0xC3 would then be negative and wrongly
        // count as below 0x20.
        const auto byte = static_cast<unsigned char>(c);
        switch (c) {
        case '"': out += "\\\""; break;
        case '\\': out += "\\\\"; break;
        case '\b': out += "\\b"; break;
        case '\f': out += "\\f"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '\t': out += "\\t"; break;
        default:
            if (byte < 0x20) {
                out += "\\u00";
                out += hex[byte >> 4];
                out += hex[byte & 0xF];
            } else {
                out += c;
            }
        }
    }
    out += '"';
    return out;
}

std::string writeStyled(const Value &value)
{
    std::string out;
    writeStyledValue(value, std::string(), out);
    out += '\n';
    return out;
}

std::string writeCompact(const Value &value)
{
    std::string out;
    writeCompactValue(value, out);
    return out;
}

} // namespace json
