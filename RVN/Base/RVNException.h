// The library's one exception: a user-facing message and an integer code (the library always
// uses -1). Thrown by value, caught by reference; RVNApplication shows uncaught ones.
#pragma once

#include <QString>
#include <exception>

class RVNException : public std::exception
{
public:
    explicit RVNException(const QString &message = QString(), int code = -1);
    ~RVNException() override;

    QString message() const { return m_message; }
    int code() const { return m_code; }

private:
    QString m_message;
    int m_code;
};

// Throws RVNException(message, code); never returns.
[[noreturn]] void raiseRVNException(const QString &message, int code = -1);
