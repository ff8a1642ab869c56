#include "ZeveDed/Session/MatchRun.h"

#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "ZeveDed/Bridge/BoundClasses.h"
#include "ZeveDed/Entities/Interactive/InteractiveEntity.h"
#include "ZeveDed/Session/CGame.h"
#include "ZeveDed/Shell/AIManager.h"
#include "ZeveDed/Shell/GameApplication.h"
#include "ZeveDed/Shell/GameManager.h"
#include "ZeveDed/Shell/GameNetwork.h"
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
#include "files/qlr_datetime.h"
#include "physics/qlr_bulletworld.h"
#include "shell/qlr_engine.h"
#include "world/qlr_baseworld.h"

namespace {

// A whole decimal number from 0 up to the limit, else -1.
long WholeNumber(const char* value, long limit)
{
    if (!value || *value < '0' || *value > '9')
        return -1;
    errno = 0;
    char* end = nullptr;
    const long number = std::strtol(value, &end, 10);
    if (*end != '\0' || errno == ERANGE || number > limit)
        return -1;
    return number;
}

} // namespace

int MatchRun::MinutesOf(const char* value, bool* valid)
{
    if (valid)
        *valid = true;
    if (!value || !*value)
        return DefaultMinutes;
    const long minutes = WholeNumber(value, INT_MAX / 60);
    if (minutes <= 0) {
        if (valid)
            *valid = false;
        return DefaultMinutes;
    }
    return static_cast<int>(minutes);
}

int MatchRun::BreakMinuteOf(const char* value, int minutes)
{
    if (!value || !*value)
        return minutes / 2;
    return static_cast<int>(WholeNumber(value, minutes));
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
        ReadParams(*engine);
        // The frame that brought the world in (its load) is none of the
        // match's.
        Begin();
        if (m_minute >= m_minutes)
            Finish("the time limit");
        return;
    }
    if (WaitsForClients())
        return;
    m_frames.Add(frameMs);
    if (const AIManager* ai = GetAIManager()) {
        m_ai.Add(ai->GetLastUpdateMs());
        m_navigation.Add(ai->GetLastNavigationMs());
    }
    const auto* physics = dynamic_cast<const qlr::BulletWorld*>(world->GetPhysics());
    m_physics.Add(physics ? physics->GetLastAdvanceMs() : 0.0);
    ++m_worldFrames;
    while (m_state == Running && m_worldFrames >= FramesOf(m_minute + 1)) {
        ++m_minute;
        LogMinute();
        ShareMinute();
        if (m_minute >= m_minutes)
            Finish("the time limit");
        else if (m_minute == m_breakMinute && !SaveAndReload())
            Finish("a failed save or load", true);
    }
    if (m_state == Running && m_game.IsGameOver())
        Finish("game over");
}

void MatchRun::NoteLoad(const char* name, bool loaded, bool readErrors)
{
    if (m_state == Off || m_state == Over || (loaded && !readErrors))
        return;
    if (m_state == Unchecked) {
        const qlr::Engine* engine = qlr::GetEngine();
        if (!engine || !engine->GetParam(qlr::CStr(Param))) {
            m_state = Off;
            return;
        }
    }
    const char* text = m_game.GetMessageText();
    m_refusedLoad = !loaded ? (text && *text ? text : "it cannot be read") : "its blocks read with errors";
    // The break tells it itself, and ends the match.
    if (m_state == Running)
        return;
    qlr::LogSeamF(3, "!!! Match save \"%s\" not loaded: %s", name ? name : "", m_refusedLoad.c_str());
    m_state = Over;
    if (CGameManager* manager = GetGameManager())
        manager->ExitGame();
    if (GameApplication* application = GetGameApplication())
        application->RequestQuitOnFailure();
}

void MatchRun::ReadParams(const qlr::Engine& engine)
{
    const char* value = engine.GetParam(qlr::CStr(Param));
    bool valid = true;
    m_minutes = MinutesOf(value, &valid);
    if (!valid)
        qlr::LogSeamF(3, "!!! Start parameter match %s is no whole number of game minutes above 0: the match plays %d",
                      value, m_minutes);
    const char* breakValue = engine.GetParam(qlr::CStr(BreakParam));
    m_breakMinute = BreakMinuteOf(breakValue, m_minutes);
    if (m_breakMinute < 0) {
        m_breakMinute = m_minutes / 2;
        qlr::LogSeamF(3,
                      "!!! Start parameter matchbreak %s is no whole number of game minutes from 0 to %d: the match "
                      "breaks at minute %d",
                      breakValue, m_minutes, m_breakMinute);
    }
}

std::uint64_t MatchRun::FramesOf(int minutes) const
{
    // The first frame whose end lies at or past the minutes (a slice's
    // rounding does not move it by a frame).
    return m_slice > 0.0 ? static_cast<std::uint64_t>(std::ceil(60.0 * minutes / m_slice - 1e-6)) : 0;
}

void MatchRun::Begin()
{
    m_state = Running;
    m_startTicks = qlr::Timer::GetTicks();
    const qlr::BaseWorld* world = m_game.GetActionWorld();
    m_slice = world ? world->GetTimeSlice() : 0.0;
    // A match started from its save goes on from the minute it was saved
    // at: the game's clock tells which.
    m_minute = static_cast<int>(std::lround(m_game.GetGameTime() / 60.0));
    m_worldFrames = FramesOf(m_minute);
    m_startFrames = m_worldFrames;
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
    qlr::LogSeamF(0, "Match: %d game minutes at %.3f ms a frame, %u players: %s", m_minutes, m_slice * 1000.0,
                  m_game.GetPlayerCount(), sides.c_str());
    if (m_minute > 0)
        qlr::LogSeamF(0, "Match goes on from minute %d of its save", m_minute);
}

void MatchRun::LogMinute()
{
    for (unsigned i = 0; i < m_game.GetPlayerCount(); ++i)
        if (const VHPlayer* player = m_game.GetPlayer(i))
            qlr::LogSeamF(0, "%s", FormatSide(m_minute, player->GetName(), CountSide(*player)).c_str());
}

void MatchRun::ShareMinute() const
{
    GameNetwork* network = GetGameNetwork();
    if (network && m_game.IsServer() && m_game.GetNetHost())
        network->ShareMatchMinute(m_game.GetNetHost(), m_minute);
}

bool MatchRun::WaitsForClients() const
{
    const GameNetwork* network = GetGameNetwork();
    return network && m_game.IsServer() && network->IsWaitingForClients(m_game.GetNetHost());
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

void MatchRun::Finish(const char* reason, bool failed)
{
    m_state = Over;
    const double wallSeconds = qlr::Timer::TicksToTime(qlr::Timer::GetTicks() - m_startTicks, 1000) / 1000.0;
    const int state = m_game.GetGameOverState();
    const char* text = m_game.GetSessionOverText();
    qlr::LogSeamF(0, "Match end at minute %d by %s: winner %s; end-of-match state %d (%s), \"%s\"", m_minute, reason,
                  WinnerName().c_str(), state, state == 0 ? "running" : "game over", text ? text : "");
    LogSaveBody();
    const double played = double(m_worldFrames - m_startFrames) * m_slice / 60.0;
    qlr::LogSeamF(0, "Match speed: %.2f game minutes a wall second over %zu frames (%.2f s)",
                  wallSeconds > 0.0 ? played / wallSeconds : 0.0, m_frames.GetCount(), wallSeconds);
    LogTimes("frame", m_frames);
    LogTimes("AI", m_ai);
    LogTimes("navigation", m_navigation);
    LogTimes("physics", m_physics);
    if (CGameManager* manager = GetGameManager())
        manager->ExitGame();
    if (failed)
        if (GameApplication* application = GetGameApplication())
            application->RequestQuitOnFailure();
}

bool MatchRun::HashSaveBody(std::uint32_t& size, std::uint64_t& hash) const
{
    qlr::MemoryBuffer buffer(1024);
    qlr::CMemoryOutputStream stream(&buffer);
    qlr::SerializeOutputAdapter out(SAVE_FILE_CODE, SAVE_FILE_VERSION, SAVE_FILE_FLAGS, &stream);
    out.SetStaticBuffer(qlr::g_pStatic);
    if (!m_game.GetSubsystems().saves.CreateContent(out))
        return false;
    size = buffer.GetSize();
    hash = HashBytes(buffer.GetData(), buffer.GetSize());
    return true;
}

void MatchRun::LogSaveBody() const
{
    std::uint32_t size = 0;
    std::uint64_t hash = 0;
    if (!HashSaveBody(size, hash)) {
        qlr::LogSeamF(3, "Match save: the save's body was not written");
        return;
    }
    qlr::LogSeamF(0, "Match save: %u bytes, hash %016llx", size, static_cast<unsigned long long>(hash));
}

bool MatchRun::SaveAndReload()
{
    std::uint32_t size = 0;
    std::uint64_t hash = 0;
    qlr::SDateTime now;
    now.SetCurrent();
    SaveInfo record("Match", now, SAVE_USER, SAVE_RECORD_VERSION, SaveName, false);
    if (!HashSaveBody(size, hash) || !m_game.Save(record)) {
        qlr::LogSeamF(3, "!!! Match not saved at minute %d", m_minute);
        return false;
    }
    qlr::LogSeamF(0, "Match saved at minute %d as \"%s\": %u bytes, hash %016llx", m_minute, SaveName, size,
                  static_cast<unsigned long long>(hash));
    m_refusedLoad.clear();
    if (!m_game.LoadGame(SaveName) || !m_refusedLoad.empty() || !m_game.GetActionWorld()) {
        qlr::LogSeamF(3, "!!! Match save \"%s\" not loaded: %s", SaveName,
                      m_refusedLoad.empty() ? "no world" : m_refusedLoad.c_str());
        return false;
    }
    if (!HashSaveBody(size, hash)) {
        qlr::LogSeamF(3, "!!! Match save \"%s\" loaded, but its body could not be written again", SaveName);
        return false;
    }
    qlr::LogSeamF(0, "Match reloaded at minute %d from \"%s\": %u bytes, hash %016llx", m_minute, SaveName, size,
                  static_cast<unsigned long long>(hash));
    return true;
}

void MatchRun::LogTimes(const char* what, const FrameTimeStats& times)
{
    qlr::LogSeamF(0, "Match times, %s: median %.3f ms, p99 %.3f ms, slowest %.3f ms over %zu frames", what,
                  times.Median(), times.Percentile(0.99), times.Slowest(), times.GetCount());
}
