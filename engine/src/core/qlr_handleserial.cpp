#include "core/qlr_handleserial.h"

#include <atomic>
#include <chrono>
#include <random>

namespace qlr {

namespace {

constexpr uint SERIAL_MASK = 0x7FFFFFFFu;

// Where this process's serials start.
uint FirstSerial()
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
