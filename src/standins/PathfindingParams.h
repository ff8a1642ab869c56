// The path finder's parameter record as far as the AI is built: thirteen
// values in the record's order and a flag byte of the values 1, 2, 4, 8
// and 16. A configuration of a kind (2, 3 or 5) is made from one.
#pragma once

#include <cstdint>

namespace gamestandins {

struct PathfindingParams {
    static constexpr int kValues = 13;
    // The defaults: -1, four zero values, 256, 256, 1600, -1, 32000, 0, 1
    // and 1; only the flag of value 2 set.
    float values[kValues] = {-1.0f, 0.0f, 0.0f, 0.0f, 0.0f, 256.0f, 256.0f, 1600.0f, -1.0f, 32000.0f, 0.0f, 1.0f, 1.0f};
    std::uint8_t flags = 2;

    // Values by their place in the record, counted from 1.
    float& Value(int place) { return values[place - 1]; }
    float Value(int place) const { return values[place - 1]; }
    void SetFlag(std::uint8_t flag, bool on)
    {
        flags = static_cast<std::uint8_t>(on ? (flags | flag) : (flags & ~flag));
    }
};

// A configuration handed to the manager: its kind and its parameters.
struct PathfindingConfig {
    int kind = 0;
    PathfindingParams params;
};

} // namespace gamestandins
