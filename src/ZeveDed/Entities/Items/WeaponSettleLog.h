// A run-time diagnostic of the holders that drive their weapons: once a
// weapon's traverse and elevation have stayed within half a degree of the
// angles its holder wants (kept within the mount's limits) for a second,
// one line tells where it settled and the mount's limits:
//   Weapon ITEM_CANNON of GateTurret: yaw 12.3 pitch -4.5 within [-180, 180] [-90, 90]
// Each weapon is told once a run. Weapons are known by their entity
// serials, never by their addresses; a weapon that loses its target
// starts its second again.
#pragma once

#include <map>

namespace game {

class Weapon;

class WeaponSettleLog {
public:
    // Degrees either angle may stray from the wanted one.
    static constexpr float Tolerance = 0.5f;
    // Seconds both must stay within it.
    static constexpr float HoldSeconds = 1.0f;

    // Both angles within the tolerance of the wanted ones, the shorter way
    // round (179.8 is within 0.5 of -179.9); an angle that is not a number
    // is never within.
    static bool IsWithin(float yaw, float pitch, float wantedYaw, float wantedPitch);

    // One frame of the weapon known by the serial: true on the one frame
    // its angles have been within for HoldSeconds (dt summed over frames
    // in a row); a frame outside starts the time again. After that frame
    // the weapon is never told again.
    bool Step(unsigned serial, bool within, float dt);

    // One frame of a weapon its holder drives toward the wanted angles (in
    // the weapon's signed degrees): they are kept within the mount's
    // limits, compared with the weapon's own, and the line is logged on
    // the frame Step answers true. A weapon without a held target is not
    // aiming: its time starts again. Answers whether it logged.
    bool Observe(const Weapon& weapon, const char* holder, float wantedYaw, float wantedPitch, float dt);

    // The log the game's holders write to.
    static WeaponSettleLog& Game();

private:
    struct Watch {
        float held = 0.0f;
        bool told = false;
    };
    std::map<unsigned, Watch> m_watches;
};

} // namespace game
