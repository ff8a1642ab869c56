// The processor information the start-up check reads: the processor's
// features as bits (0 time-stamp counter, 1 conditional move, 2 page
// attribute table, 3 SSE, 4 SSE2, 5 3DNow!, 6 MMX), and the processor as
// one line of the log. The API module makes it when it is created and keeps
// it.
#pragma once

#include <string>

class CpuInfo {
public:
    virtual ~CpuInfo() = default;
    virtual unsigned GetFeatures() const = 0;
    virtual std::string GetDescription() const = 0;
};
