// One entry of the game's message log: the unformatted text with its
// arguments, the flags it was added with and the campaign time it was made
// at (three parts, in the order the session gives them).
#pragma once
#include <cstdint>

#include "TextWithArgs.h"

class MessageLogEntry : public TextWithArgs {
public:
    MessageLogEntry() = default;
    MessageLogEntry(uint8_t time1, uint8_t time2, uint8_t time3, const char* text, const char* const* args,
                    uint8_t flags)
        : TextWithArgs(text, args), m_flags(flags), m_time{time1, time2, time3}
    {
    }
    ~MessageLogEntry() override = default;

    // The text record, then flags and the three time parts as bytes.
    void Write(qlr::SerializeOutputAdapter& out) const override;
    void Read(qlr::SerializeInputAdapter& in) override;

    uint8_t GetFlags() const { return m_flags; }
    uint8_t GetTime(int part) const { return part >= 0 && part < 3 ? m_time[part] : 0; }

private:
    uint8_t m_flags = 0;
    uint8_t m_time[3] = {0, 0, 0};
};
