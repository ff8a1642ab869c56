// The traffic counters of a network host.
#pragma once
#include "qlr_api.h"

namespace qlr {

struct NetStats {
    uint reliablePacketsSent = 0;
    uint reliableBytesSent = 0;
    uint unreliablePacketsSent = 0;
    uint unreliableBytesSent = 0;
    uint reliablePacketsReceived = 0;
    uint reliableBytesReceived = 0;
    uint unreliablePacketsReceived = 0;
    uint unreliableBytesReceived = 0;
    uint objectsCreated = 0;   // by received messages
    uint objectsDestroyed = 0; // by received messages
    uint updatesSent = 0;
    uint updatesReceived = 0;
    uint updatesDeferred = 0;
    uint callsSent = 0;
    uint callsReceived = 0;
    uint updates = 0; // calls of Update
};

} // namespace qlr
