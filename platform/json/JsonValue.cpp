/*
 * Builds JSON values: each constructor sets the type and the one member that goes with it, leaving
 * the others at their defaults, and objects grow through operator[].
 */
#include "JsonValue.h"

#include <utility>

namespace json {

Value::Value(bool value)
    : m_type(Type::Bool)
    , m_bool(value)
{
}

Value::Value(int value)
    : m_type(Type::Int)
    , m_int(value)
{
}

Value::Value(unsigned value)
    : m_type(Type::UInt)
    , m_uint(value)
{
}

Value::Value(std::int64_t value)
    : m_type(Type::Int)
    , m_int(value)
{
}

Value::Value(std::uint64_t value)
    : m_type(Type::UInt)
    , m_uint(value)
{
}

// Without this overload a string literal would convert to bool.
Value::Value(const char *text)
{
    if (text) {
        m_type = Type::String;
        m_text = text;
    }
}

Value::Value(std::string text)
    : m_type(Type::String)
    , m_text(std::move(text))
{
}

// Needed for an empty object, since a default value is written as null.
Value Value::object()
{
    Value v;
    v.m_type = Type::Object;
    return v;
}

Value &Value::operator[](const std::string &key)
{
    if (m_type == Type::Null)
        m_type = Type::Object;
    return m_members[key];
}

} // namespace json
