// What the headless device recorded while one frame of the strategic map
// was drawn: the device buffers (vertex streams and index buffers) its
// draws read, the draw calls and the primitives, and the frame's time.
// Nothing is counted without the headless device.
#pragma once

#include <chrono>
#include <cstdint>

namespace strategymap {

class MapFrameStats {
public:
    // Starts recording the device's draws.
    void Begin();
    // Stops recording and counts what was drawn since Begin.
    void End();

    std::uint32_t buffers = 0;
    std::uint64_t draws = 0;
    std::uint64_t primitives = 0;
    double milliseconds = 0.0;

private:
    std::uint64_t m_drawsBefore = 0;
    std::uint64_t m_primitivesBefore = 0;
    std::chrono::steady_clock::time_point m_start;
    bool m_recording = false;
};

} // namespace strategymap
