// A JSON value to be written by JsonWriter: null, boolean, integer, string or object.
// Object members are kept in ascending byte order of their keys, which is the order both
// writing modes emit them in.
#pragma once

#include <cstdint>
#include <map>
#include <string>

namespace json {

class Value
{
public:
    enum class Type { Null, Bool, Int, UInt, String, Object };

    Value() = default;
    Value(bool value);
    Value(int value);
    Value(unsigned value);
    Value(std::int64_t value);
    Value(std::uint64_t value);
    Value(const char *text); // null gives a null value
    Value(std::string text);

    static Value object();

    Type type() const { return m_type; }
    bool boolValue() const { return m_bool; }
    std::int64_t intValue() const { return m_int; }
    std::uint64_t uintValue() const { return m_uint; }
    const std::string &text() const { return m_text; }
    const std::map<std::string, Value> &members() const { return m_members; }

    // Turns a null value into an object; the member is created null when missing.
    Value &operator[](const std::string &key);

private:
    Type m_type = Type::Null;
    bool m_bool = false;
    std::int64_t m_int = 0;
    std::uint64_t m_uint = 0;
    std::string m_text;
    std::map<std::string, Value> m_members;
};

} // namespace json
