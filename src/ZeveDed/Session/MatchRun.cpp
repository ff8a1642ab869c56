#include "ZeveDed/Session/MatchRun.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>

#include "ZeveDed/Bridge/BoundClasses.h"
#include "ZeveDed/Entities/Interactive/InteractiveEntity.h"
#include "ZeveDed/Session/CGame.h"
#include "ZeveDed/Shell/AIManager.h"
#include "ZeveDed/Shell/GameManager.h"
#include "ZeveDed/Shell/SaveInfo.h"
#include "ZeveDed/Strategy/GameProduction.h"
#include "ZeveDed/Strategy/VHPlayer.h"
#include "ZeveDed/World/IslandModel.h"
#include "common/qlr_memorybuffer.h"
#include "common/qlr_staticbuffer.h"
#include "common/qlr_stream.h"
#include "core/qlr_logseam.h"
#include "core/qlr_serializepool.h"
#include "core/qlr_timer.h"
#include "physics/qlr_bulletworld.h"
#include "shell/qlr_engine.h"
#include "world/qlr_baseworld.h"

int MatchRun::MinutesOf(const char* value)
{
    if (!value || !*value)
        return DefaultMinutes;
    errno = 0;
    char* end = nullptr;
    const long minutes = std::strtol(value, &end, 10);
    if (end == value || *end != '\0' || errno == ERANGE || minutes <= 0 || minutes > INT_MAX / 60)
        return DefaultMinutes;
    return static_cast<int>(minutes);
}

std::uint64_t MatchRun::HashBytes(const unsigned char* data, std::size_t size)
{
    std::uint64_t hash = 0xcbf29ce484222325ull;
    for (std::size_t i = 0; i < size; ++i) {
        hash ^= data[i];
        hash *= 0x100000001b3ull;
    }
    return hash;
}

MatchRun::SideCount MatchRun::CountSide(const VHPlayer& player) const
{
    SideCount count;
    const game::UnitOwner* side = &player;
    if (qlr::BaseWorld* world = m_game.GetActionWorld(); world && boundclass::InteractiveEntity)
        for (qlr::Entity* it = world->GetNextEntity(nullptr, boundclass::InteractiveEntity); it;
             it = world->GetNextEntity(it, boundclass::InteractiveEntity)) {
            auto* entity = dynamic_cast<game::InteractiveEntity*>(it);
            if (!entity || entity->GetHolderOwner() != side || !entity->IsAlive())
                continue;
            if (entity->IsUnit())
                ++count.units;
            else if (entity->IsBuilding())
                ++count.buildings;
        }
    for (int i = 0; i < m_game.GetNumIslands(); ++i)
        if (const IslandModel* island = m_game.GetIsland(i); island && island->GetOwner() == &player)
            ++count.islands;
    if (const GameProduction* production = player.GetProduction()) {
        count.production = production->GetProduction();
        count.made = production->GetDeliveredTotal();
        count.queued = production->GetQueueLength();
        count.income = production->GetIncomeTotal();
        count.resources = production->GetResources();
    }
    const PlayerScore& score = player.GetScore();
    count.shots = score.GetShots();
    count.kills = score.GetKills();
    count.lost = score.GetLosses();
    return count;
}

std::string MatchRun::FormatSide(int minute, const std::string& name, const SideCount& count)
{
    char line[512];
    std::snprintf(line, sizeof line,
                  "Match minute %d %s: %u units, %u islands, %u buildings, production %.1f (%u made, %zu queued), "
                  "income %.1f, resources %.1f, %u shots, %u kills, %u lost",
                  minute, name.c_str(), count.units, count.islands, count.buildings, double(count.production),
                  count.made, count.queued, double(count.income), double(count.resources), count.shots, count.kills,
                  count.lost);
    return line;
}

void MatchRun::Step(double frameMs)
{
    if (m_state == Off || m_state == Over)
        return;
    qlr::BaseWorld* world = m_game.GetActionWorld();
    if (!world)
        return;
    if (m_state == Unchecked) {
        const qlr::Engine* engine = qlr::GetEngine();
        const char* value = engine ? engine->GetParam(qlr::CStr(Param)) : nullptr;
        if (!value) {
            m_state = Off;
            return;
        }
        m_minutes = MinutesOf(value);
        Begin();
        return;
    }
    m_frames.Add(frameMs);
    if (const AIManager* ai = GetAIManager()) {
        m_ai.Add(ai->GetLastUpdateMs());
        m_navigation.Add(ai->GetLastNavigationMs());
    }
    const auto* physics = dynamic_cast<const qlr::BulletWorld*>(world->GetPhysics());
    m_physics.Add(physics ? physics->GetLastAdvanceMs() : 0.0);
    m_gameSeconds += world->GetTimeSlice();
    while (m_state == Running && m_gameSeconds >= 60.0 * (m_minute + 1)) {
        ++m_minute;
        LogMinute();
        if (m_minute >= m_minutes)
            Finish("the time limit");
    }
    if (m_state == Running && m_game.IsGameOver())
        Finish("game over");
}

void MatchRun::Begin()
{
    m_state = Running;
    m_startTicks = qlr::Timer::GetTicks();
    std::string sides;
    for (unsigned i = 0; i < m_game.GetPlayerCount(); ++i) {
        const VHPlayer* player = m_game.GetPlayer(i);
        if (!player)
            continue;
        if (!sides.empty())
            sides += ", ";
        sides += player->GetName();
        sides += player->GetAI() ? " (AI)" : "";
    }
    const qlr::BaseWorld* world = m_game.GetActionWorld();
    qlr::LogSeamF(0, "Match: %d game minutes at %.3f ms a frame, %u players: %s", m_minutes,
                  world ? world->GetTimeSlice() * 1000.0 : 0.0, m_game.GetPlayerCount(), sides.c_str());
}

void MatchRun::LogMinute()
{
    for (unsigned i = 0; i < m_game.GetPlayerCount(); ++i)
        if (const VHPlayer* player = m_game.GetPlayer(i))
            qlr::LogSeamF(0, "%s", FormatSide(m_minute, player->GetName(), CountSide(*player)).c_str());
}

std::string MatchRun::WinnerName() const
{
    // The game over by victory is the controlled side's; an ending without
    // it is the opponent's.
    const int state = m_game.GetGameOverState();
    const VHPlayer* winner = nullptr;
    if (state >= 3 && state <= 6)
        winner = m_game.GetControlledPlayer();
    else if (state == 1 || state == 2)
        winner = m_game.GetEnemyPlayer();
    return winner ? winner->GetName() : std::string("none");
}

void MatchRun::Finish(const char* reason)
{
    m_state = Over;
    const double wallSeconds = qlr::Timer::TicksToTime(qlr::Timer::GetTicks() - m_startTicks, 1000) / 1000.0;
    const int state = m_game.GetGameOverState();
    const char* text = m_game.GetSessionOverText();
    qlr::LogSeamF(0, "Match end at minute %d by %s: winner %s; end-of-match state %d (%s), \"%s\"", m_minute, reason,
                  WinnerName().c_str(), state, state == 0 ? "running" : "game over", text ? text : "");
    LogSaveBody();
    qlr::LogSeamF(0, "Match speed: %.2f game minutes a wall second over %zu frames (%.2f s)",
                  wallSeconds > 0.0 ? (m_gameSeconds / 60.0) / wallSeconds : 0.0, m_frames.GetCount(), wallSeconds);
    LogTimes("frame", m_frames);
    LogTimes("AI", m_ai);
    LogTimes("navigation", m_navigation);
    LogTimes("physics", m_physics);
    if (CGameManager* manager = GetGameManager())
        manager->ExitGame();
}

void MatchRun::LogSaveBody() const
{
    qlr::MemoryBuffer buffer(1024);
    qlr::CMemoryOutputStream stream(&buffer);
    qlr::SerializeOutputAdapter out(SAVE_FILE_CODE, SAVE_FILE_VERSION, SAVE_FILE_FLAGS, &stream);
    out.SetStaticBuffer(qlr::g_pStatic);
    if (!m_game.GetSubsystems().saves.CreateContent(out)) {
        qlr::LogSeamF(3, "Match save: the save's body was not written");
        return;
    }
    qlr::LogSeamF(0, "Match save: %u bytes, hash %016llx", buffer.GetSize(),
                  static_cast<unsigned long long>(HashBytes(buffer.GetData(), buffer.GetSize())));
}

void MatchRun::LogTimes(const char* what, const FrameTimeStats& times)
{
    qlr::LogSeamF(0, "Match times, %s: median %.3f ms, p99 %.3f ms, slowest %.3f ms over %zu frames", what,
                  times.Median(), times.Percentile(0.99), times.Slowest(), times.GetCount());
}
