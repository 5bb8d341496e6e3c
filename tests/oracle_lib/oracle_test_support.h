#pragma once
// Shared helpers of the Oracle value tests: numbers written as text, and a
// check that a call raises the expected ORA- error.

#include "platform/data/oracle/lib/error.h"
#include "platform/data/oracle/lib/number.h"

#include <QString>
#include <QTest>

#include <functional>

namespace kavro::oracle::test {

// A literal as Oracle reads it ('.' decimal mark).
inline Number num(const char* text)
{
    const auto n = Number::fromText(text);
    if (!n)
        qFatal("bad number literal in a test: %s", text);
    return *n;
}

inline QString text(const Number& n) { return QString::fromStdString(n.toText()); }

// The ORA- code a call raises; 0 when it returns normally.
inline int oraCode(const std::function<void()>& call)
{
    try {
        call();
    } catch (const Error& e) {
        return e.code();
    }
    return 0;
}

} // namespace kavro::oracle::test
