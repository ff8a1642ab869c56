// What a run tells of the units that plan their motion through their
// pilots: every named Roridu, character, Rizir and drone of the world's AI,
// where it was first seen, how far it got from there, and how long each
// Roridu's drive pilot held it stuck before it drove on. Fed once a world
// update and told as the world ends, one "Pilot:" line a unit in the order
// of the names, then the time of the world's AI updates with the count of
// piloted units beside it (told, never judged). Main thread only.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "math/qlr_vector.h"

class Object;

namespace game {

class PilotRunLog {
public:
    enum class Kind { Roridu, Character, Rizir, Drone };

    // The objects of one world update at AI time `now`, and how long the
    // update took (both in milliseconds).
    void Note(const std::vector<Object*>& objects, float now, float updateMs);
    // The per-unit lines, then the update time's line.
    void Log() const;

    struct Unit {
        std::string name;
        std::string side;
        Kind kind = Kind::Roridu;
        qlr::Vector3 start{0.0f, 0.0f, 0.0f};
        qlr::Vector3 last{0.0f, 0.0f, 0.0f};
        // The AI time its drive pilot found it stuck, -1 while it is not.
        float stuckAt = -1.0f;
        // How long each stuck spell lasted before it drove on, in seconds.
        std::vector<float> freedAfter;
    };
    // By the object's serial.
    const std::map<std::uint32_t, Unit>& GetUnits() const { return m_units; }
    static const char* KindName(Kind kind);
    // The unit's kind by its pilots; false for an object without them.
    static bool KindOf(const Object& object, Kind& kind);

private:
    std::map<std::uint32_t, Unit> m_units;
    std::vector<float> m_updateMs;
};

} // namespace game
