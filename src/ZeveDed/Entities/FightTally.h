// The tally of the fighting in the action world: the shots its weapons
// fired, by the class of their projectile, the hits that reached an
// interactive entity's health with the hit points they took, the kills, and
// the shots counted by the AI's records of the weapons; and the AI's
// targeting: the enemies its units' sensors spotted, the targets it
// selected, the shots of the weapons whose AI object had a target selected,
// the targets the carriers' weapon mounts took (those their own arcs found
// among them), and the time its units' sensors took. From the world's first shot it
// counts the session's frames; once SummaryFrames have passed it writes its
// summary line, the AI weapons' line and the targeting's lines, once:
//   AI weapons: <n> shots
//   AI targeting: <n> sightings, <n> selections, <n> shots, <n> mount
//   targets (<n> from arcs)
//   AI sensing: <n> passes, <ms> ms a frame over <n> frames
// The session starts a new tally with each action world.
#pragma once

#include <cstddef>
#include <string>

namespace game {

class FightTally {
public:
    // The frames from the first shot after which the summary is written.
    static constexpr unsigned SummaryFrames = 240;

    static FightTally& Current();

    void Reset();
    // One shot of a weapon, by its projectile's script class
    // ("ProjectileRocket", "ProjectileBullet", "ProjectileLaser",
    // "ProjectileDecoy"; any other counts as "other").
    void CountShot(const char* projectileClass);
    void CountHit(float hitPoints);
    void CountKill() { ++m_kills; }
    // A shot of a weapon the AI keeps a record of.
    void CountAIShot() { ++m_aiShots; }
    unsigned GetAIShots() const { return m_aiShots; }
    // An enemy a unit's sensors spotted; a target the AI selected; a shot
    // of an AI weapon whose object had a target selected then.
    void CountSighting() { ++m_sightings; }
    void CountSelection() { ++m_selections; }
    void CountTargetedShot() { ++m_targetedShots; }
    unsigned GetSightings() const { return m_sightings; }
    unsigned GetSelections() const { return m_selections; }
    unsigned GetTargetedShots() const { return m_targetedShots; }
    // A carrier's weapon mount took a new target: the AI's own, or one its
    // arc found.
    void CountMountTarget(bool fromArc)
    {
        ++m_mountTargets;
        m_arcTargets += fromArc ? 1u : 0u;
    }
    unsigned GetMountTargets() const { return m_mountTargets; }
    unsigned GetArcTargets() const { return m_arcTargets; }
    // One pass of a unit's sensors and the time it took.
    void AddSensingPass(double milliseconds)
    {
        ++m_sensingPasses;
        m_sensingTime += milliseconds;
    }
    unsigned GetSensingPasses() const { return m_sensingPasses; }
    // One frame of the session: counted from the first shot on; the frame
    // that completes SummaryFrames writes the summary (the sensing time is
    // shared over every frame of the world until then).
    void OnFrame();

    // "Fight: <n> frames from the first shot: <n> shots (<n> rocket, <n>
    // bullet, <n> laser, <n> decoy, <n> other), <n> hits for <hp> hit
    // points, <n> kills"
    std::string Summary() const;
    unsigned GetShots() const;
    unsigned GetShots(const char* projectileClass) const;
    unsigned GetHits() const { return m_hits; }
    float GetDamage() const { return m_damage; }
    unsigned GetKills() const { return m_kills; }
    unsigned GetFrames() const { return m_frames; }
    bool IsSummaryWritten() const { return m_written; }

private:
    enum ShotKind : std::size_t { Rocket, Bullet, Laser, Decoy, Other, KindCount };
    static ShotKind KindOf(const char* projectileClass);

    unsigned m_shots[KindCount] = {};
    unsigned m_hits = 0;
    float m_damage = 0.0f;
    unsigned m_kills = 0;
    unsigned m_aiShots = 0;
    unsigned m_sightings = 0;
    unsigned m_selections = 0;
    unsigned m_targetedShots = 0;
    unsigned m_mountTargets = 0;
    unsigned m_arcTargets = 0;
    unsigned m_sensingPasses = 0;
    double m_sensingTime = 0.0;
    // Every frame of the world, for the sensing time a frame.
    unsigned m_worldFrames = 0;
    unsigned m_frames = 0;
    bool m_started = false;
    bool m_written = false;
};

} // namespace game
