// Times the game's entity root: builds 10,000 scripted entities through
// their class object from an entity source (placement and the "additional"
// word read), saves all of them into one save in memory, and prints both
// times and the save's size. Exits 1 when an entity cannot be built or the
// save cannot be closed.
#include <chrono>
#include <cstdio>
#include <memory>
#include <vector>

#include "ZeveDed/Bridge/EntityClassOf.h"
#include "ZeveDed/Bridge/GameEntityClass.h"
#include "ZeveDed/Entities/ScriptedEntity.h"
#include "common/qlr_memorybuffer.h"
#include "common/qlr_staticbuffer.h"
#include "common/qlr_stream.h"
#include "core/qlr_serialize.h"
#include "script/qlr_scriptcontext.h"
#include "world/qlr_entitydef.h"
#include "world/qlr_entitysource.h"

namespace {

constexpr int kEntities = 10000;

using Clock = std::chrono::steady_clock;

double Milliseconds(Clock::time_point from, Clock::time_point to)
{
    return std::chrono::duration<double, std::milli>(to - from).count();
}

} // namespace

int main()
{
    using ScriptedClass = EntityClassOf<game::ScriptedEntity, GameEntityClass>;
    std::unique_ptr<qlr::StaticBuffer> pool(qlr::CreateStaticBuffer(1 << 22, 0));
    qlr::g_pStatic = pool.get();
    auto* context = new qlr::ScriptContext(pool.get());
    qlr::ScriptContext::m_pCurrent = context;
    auto* root = new GameEntityClass(context, "GameEntity", GameEntityClass::NATIVE_SIZE, nullptr);
    auto* scripted = new ScriptedClass(context, "ScriptedEntity", ScriptedClass::NATIVE_SIZE, root);

    qlr::EntityDef def(qlr::CStr("ScriptedEntity"), nullptr, false);
    for (const char* name : {"coords", "angle", "additional"}) {
        qlr::EntityDef::Key key;
        key.name = name;
        key.type = name[0] == 'c' ? qlr::VT_VECTOR : name[0] == 'a' && name[1] == 'n' ? qlr::VT_FLOAT : qlr::VT_INT;
        def.AddKey(key);
    }
    scripted->InitEntityDef(&def);
    qlr::RWEntitySource source(&def, qlr::CStr());
    const char* pairs[] = {"coords", "64 32 0", "angle", "90", "additional", "1"};
    source.SetKeys(3, pairs);

    std::vector<game::GameEntity*> entities;
    entities.reserve(kEntities);
    const Clock::time_point built0 = Clock::now();
    for (int i = 0; i < kEntities; ++i) {
        auto* entity = static_cast<game::GameEntity*>(static_cast<qlr::Entity*>(scripted->New(&source)));
        if (!entity) {
            std::printf("game entities: entity %d could not be built\n", i);
            return 1;
        }
        entities.push_back(entity);
    }
    const Clock::time_point built1 = Clock::now();

    qlr::MemoryBuffer buffer;
    bool closed = false;
    const Clock::time_point saved0 = Clock::now();
    {
        qlr::CMemoryOutputStream stream(&buffer);
        qlr::SerializeOutputAdapter out(qlr::MakeTypeCode('S', 'A', 'V', 'E'), 1, 0, &stream);
        for (game::GameEntity* entity : entities) {
            out.BeginObject(qlr::Entity::INSTANCE_TAG, "ScriptedEntity", static_cast<qlr::Instance*>(entity));
            entity->Serialize(out);
            out.EndObject();
        }
        closed = out.Close();
    }
    const Clock::time_point saved1 = Clock::now();

    for (game::GameEntity* entity : entities)
        scripted->Delete(entity);
    if (!closed) {
        std::printf("game entities: the save of %d entities could not be closed\n", kEntities);
        return 1;
    }
    std::printf("game entities: %d built in %.1f ms, saved in %.1f ms (%u bytes)\n", kEntities,
                Milliseconds(built0, built1), Milliseconds(saved0, saved1), static_cast<unsigned>(buffer.GetSize()));
    return 0;
}
