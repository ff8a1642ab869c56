// The game's ship-log entries as the ship log widget reads them: by index,
// in the order logged (newest last). The game object implements it.
#pragma once
#include <cstdint>

class MessageLogEntry;

class ShipLogEntries {
public:
    virtual ~ShipLogEntries() = default;
    // Null past the end.
    virtual const MessageLogEntry* GetShipLogEntry(uint32_t index) const = 0;
    // Changes whenever the log is emptied or replaced (a session that ends,
    // a game loaded), so that a reader knows its rows are of another log.
    virtual uint32_t GetShipLogSerial() const = 0;
};
