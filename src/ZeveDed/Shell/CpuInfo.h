// The processor information the start-up check reads: the processor's
// features as bits (0 time-stamp counter, 1 conditional move, 2 page
// attribute table, 3 SSE, 4 SSE2, 5 3DNow!, 6 MMX). The API module makes it
// when it is created and keeps it.
#pragma once

class CpuInfo {
public:
    virtual ~CpuInfo() = default;
    virtual unsigned GetFeatures() const = 0;
};
