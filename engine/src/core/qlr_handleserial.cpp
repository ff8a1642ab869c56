#include "core/qlr_handleserial.h"

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <random>

namespace qlr {

namespace {

constexpr uint SERIAL_MASK = 0x7FFFFFFFu;

// Where this process's serials start: drawn, unless the environment's
// "QLR_FIRST_SERIAL" names the start (a run that must repeat itself, such
// as a fuzz replay, whose coverage follows the serials it compares).
uint FirstSerial()
{
    if (const char* fixed = std::getenv("QLR_FIRST_SERIAL")) {
        char* end = nullptr;
        const unsigned long value = std::strtoul(fixed, &end, 10);
        if (end != fixed && *end == '\0')
            return static_cast<uint>(value) & SERIAL_MASK;
    }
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

uint HandleSerial::Next()
{
    static std::atomic<uint> counter{FirstSerial()};
    for (;;) {
        const uint serial = counter.fetch_add(1, std::memory_order_relaxed) & SERIAL_MASK;
        if (serial != 0)
            return serial;
    }
}

} // namespace qlr
