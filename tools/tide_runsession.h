// What the game's headless scenario runs share: the data root's template
// cache, a side whose script object is a token of its own, and a session
// that answers the interactive entities with a game of no players, no
// network and no world events, for a run to override what it plays.
#pragma once

#include <cstdio>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "ZeveDed/Entities/InteractiveSession.h"
#include "ZeveDed/Entities/UnitOwner.h"
#include "common/qlr_staticbuffer.h"
#include "datalib/DataTemplateStore.h"
#include "script/qlr_scriptcontext.h"
#include "support/bench_game.h"
#include "support/bench_world.h"

namespace tiderun {

// The template cache of the data root's db folder; null, with the line
// "<run>: no template cache in <root>/db" printed, when it is missing or
// does not load.
inline std::unique_ptr<DataTemplateStore> LoadStore(const std::string& root, const char* run)
{
    std::ifstream file(root + "/db/dbexport.bin", std::ios::binary);
    const std::vector<char> bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    std::unique_ptr<DataTemplateStore> store;
    if (!bytes.empty())
        store = std::make_unique<DataTemplateStore>("", bytes.data(), bytes.size(), "1.5.0026");
    if (!store || store->Result != DataTemplateStore::RESULT_LOADED) {
        std::printf("%s: no template cache in %s/db\n", run, root.c_str());
        return nullptr;
    }
    return store;
}

// The string pool of a run, made the engine's, with a script context over
// it made current (the context lives as long as the run).
inline std::unique_ptr<qlr::StaticBuffer> UseScriptPool()
{
    std::unique_ptr<qlr::StaticBuffer> pool(qlr::CreateStaticBuffer(1 << 22, 0));
    qlr::g_pStatic = pool.get();
    qlr::ScriptContext::m_pCurrent = new qlr::ScriptContext(pool.get());
    return pool;
}

// An entity of the run made outside the world's lists (the run owns it),
// then started from no source with the world current.
template <class U, class... Args>
std::unique_ptr<U> SpawnOutsideLists(qlr::BaseWorld& world, Args&&... args)
{
    qlr::BaseWorld::MakeCurrent(nullptr);
    auto entity = std::make_unique<U>(std::forward<Args>(args)...);
    world.SetCurrent();
    entity->InitFromSource(nullptr);
    return entity;
}

// A side of a run. Sides are only compared, so its script object is the
// address of a token of its own.
class RunOwner : public game::UnitOwner {
public:
    RunOwner(unsigned id, bool local) : m_id(id), m_local(local) {}
    game::EntityBasic* GetCarrierBasic() override { return nullptr; }
    unsigned GetOwnerId() const override { return m_id; }
    qlr::Instance* GetOwnerObject() const override
    {
        return reinterpret_cast<qlr::Instance*>(const_cast<int*>(&m_token));
    }
    bool IsLocalOwner() const override { return m_local; }

private:
    int m_token = 0;
    unsigned m_id;
    bool m_local;
};

// The session of a run: the bench's game (deferred calls, the game's
// world) with no players unless the run gives them.
class RunSession : public BenchGame, public game::InteractiveSession {
public:
    game::UnitOwner* GetPlayerByNumber(int) override { return nullptr; }
    game::UnitOwner* FindPlayerById(unsigned) override { return nullptr; }
    game::UnitOwner* FindPlayerByObject(const void*) override { return nullptr; }
    game::UnitOwner* GetEnemyOwner() override { return nullptr; }
    game::UnitOwner* GetControlledOwner() override { return nullptr; }
    bool GetCurrentIslandOwner(game::UnitOwner*& island) override
    {
        island = nullptr;
        return false;
    }
    bool IsCampaignRunning() override { return false; }
    bool IsWorldTearingDown() override { return false; }
    bool IsMenuBackground() override { return false; }
    bool IsSkyDark() override { return false; }
    bool HasNetworkHost() override { return false; }
    void RegisterEntity(game::GameEntity*, std::uint32_t) override {}
    void ForgetEntity(game::GameEntity*) override {}
    OwnerRegistry* GetOwnerRegistry() override { return nullptr; }
    void PlayGameSoundAt(game::GameEntity*, const char*) override {}
    void RaiseCarrierUnitEvent(game::GameEntity*, const char*) override {}
    game::GameEntity* GetLocalCurrentUnit() override { return nullptr; }
};

} // namespace tiderun
