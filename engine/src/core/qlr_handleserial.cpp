#include "core/qlr_handleserial.h"

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <random>

#include "core/qlr_logseam.h"

namespace qlr {

namespace {

constexpr uint SERIAL_MASK = 0x7FFFFFFFu;

uint DrawnStart()
{
    uint first = 0;
    try {
        std::random_device device;
        first = device();
    } catch (...) {
        first = static_cast<uint>(std::chrono::steady_clock::now().time_since_epoch().count());
    }
    return first & SERIAL_MASK;
}

} // namespace

HandleSerial::StartText HandleSerial::ReadStart(const char* text, uint& start)
{
    if (!text)
        return StartText::Unset;
    // Digits only: no sign, no blanks, no base prefix, and no value that
    // would have to be cut to fit (one cut to 31 bits could land on 0).
    uint value = 0;
    const char* at = text;
    for (; *at >= '0' && *at <= '9'; ++at) {
        const uint digit = static_cast<uint>(*at - '0');
        if (value > (SERIAL_MASK - digit) / 10)
            return StartText::Invalid;
        value = value * 10 + digit;
    }
    if (at == text || *at != '\0')
        return StartText::Invalid;
    start = value;
    return StartText::Number;
}

uint HandleSerial::StartFor(const char* text)
{
    uint start = 0;
    switch (ReadStart(text, start)) {
    case StartText::Number:
        return start;
    case StartText::Invalid: {
        // Said on the standard error as well: the first serial may be taken
        // before the log has a sink, and a run that asked for a fixed start
        // must not go on unaware that it does not have one.
        char line[256];
        std::snprintf(line, sizeof line,
                      "QLR_FIRST_SERIAL=\"%.64s\" is not a whole number from 0 to 2147483647:"
                      " serials start at a drawn number",
                      text);
        LogSeamText(4, line);
        std::fprintf(stderr, "%s\n", line);
        break;
    }
    case StartText::Unset:
        break;
    }
    return DrawnStart();
}

uint HandleSerial::FirstSerial()
{
    static const uint first = StartFor(std::getenv("QLR_FIRST_SERIAL"));
    return first;
}

uint HandleSerial::IssueOrder(uint serial)
{
    return (serial - FirstSerial()) & SERIAL_MASK;
}

uint HandleSerial::Next()
{
    // Where this process's serials start: drawn, unless the environment
    // names the start (a run that must repeat itself, such as a fuzz
    // replay, whose coverage follows the serials it compares).
    static std::atomic<uint> counter{FirstSerial()};
    for (;;) {
        const uint serial = counter.fetch_add(1, std::memory_order_relaxed) & SERIAL_MASK;
        if (serial != 0)
            return serial;
    }
}

} // namespace qlr
