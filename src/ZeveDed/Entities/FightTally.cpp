#include "ZeveDed/Entities/FightTally.h"

#include <cstdio>
#include <cstring>

#include "core/qlr_logseam.h"

namespace game {

FightTally& FightTally::Current()
{
    static FightTally tally;
    return tally;
}

void FightTally::Reset()
{
    *this = FightTally();
}

FightTally::ShotKind FightTally::KindOf(const char* projectileClass)
{
    if (!projectileClass)
        return Other;
    if (std::strcmp(projectileClass, "ProjectileRocket") == 0)
        return Rocket;
    if (std::strcmp(projectileClass, "ProjectileBullet") == 0)
        return Bullet;
    if (std::strcmp(projectileClass, "ProjectileLaser") == 0)
        return Laser;
    if (std::strcmp(projectileClass, "ProjectileDecoy") == 0)
        return Decoy;
    return Other;
}

void FightTally::CountShot(const char* projectileClass)
{
    ++m_shots[KindOf(projectileClass)];
    m_started = true;
}

void FightTally::CountHit(float hitPoints)
{
    ++m_hits;
    m_damage += hitPoints;
}

void FightTally::OnFrame()
{
    if (m_written)
        return;
    ++m_worldFrames;
    if (!m_started)
        return;
    if (++m_frames < SummaryFrames)
        return;
    m_written = true;
    qlr::LogSeamText(0, Summary().c_str());
    qlr::LogSeamF(0, "AI weapons: %u shots", m_aiShots);
    qlr::LogSeamF(0, "AI targeting: %u sightings, %u selections, %u shots, %u mount targets (%u from arcs)",
                  m_sightings, m_selections, m_targetedShots, m_mountTargets, m_arcTargets);
    qlr::LogSeamF(0, "AI sensing: %u passes, %.4f ms a frame over %u frames", m_sensingPasses,
                  m_sensingTime / double(m_worldFrames), m_worldFrames);
}

unsigned FightTally::GetShots() const
{
    unsigned total = 0;
    for (unsigned count : m_shots)
        total += count;
    return total;
}

unsigned FightTally::GetShots(const char* projectileClass) const
{
    return m_shots[KindOf(projectileClass)];
}

std::string FightTally::Summary() const
{
    char text[256];
    std::snprintf(text, sizeof(text),
                  "Fight: %u frames from the first shot: %u shots (%u rocket, %u bullet, %u laser, %u decoy, %u "
                  "other), %u hits for %.2f hit points, %u kills",
                  m_frames, GetShots(), m_shots[Rocket], m_shots[Bullet], m_shots[Laser], m_shots[Decoy],
                  m_shots[Other], m_hits, double(m_damage), m_kills);
    return text;
}

} // namespace game
