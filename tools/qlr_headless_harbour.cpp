#include "qlr_headless_scenes.h"

#include <cstring>

#include "shell/qlr_log.h"
#include "world/qlr_entitymanager.h"

using namespace qlr;

namespace headless {

namespace {

constexpr int HARBOUR_FRAMES = 5;

} // namespace

// The harbour world from its entity file: definitions, run-time entity
// data, the world's entities created through the manager, a few frames in
// which the beacon blinks, unloading.
int RunHarbour(QuellarScriptContext* script, DefaultPipeline* pipeline)
{
    auto* manager = new EntityManager();
    manager->SetCurrent();
    int result = 0;
    EntityData* data = nullptr;
    if (!manager->LoadEntityDefinitions(CStr("scripts/entities.xml")))
        result = Fail("loading scripts/entities.xml");
    else if (!(data = manager->LoadEntityData(CStr("worlds/harbour.ent"), EntityManager::MODE_RUNTIME, nullptr)))
        result = Fail("loading worlds/harbour.ent");
    if (result == 0) {
        auto* world = new World();
        world->Create(CStr("worlds/harbour.ent"), AAB(-1024, -1024, -256, 1024, 1024, 256), Vector3(256, 256, 256),
                      0xFFFFFF, nullptr, 0, false);
        world->SetName("worlds/harbour.ent");
        world->SetCurrent();
        world->SetScriptModule(script->CreateModule("harbour", nullptr, 1 << 16));
        const uint instancesBefore = script->GetStats()->instances;
        manager->LoadEntities(world, *data);
        ScriptModule* module = world->GetScriptModule();
        const Variable* beaconGlobal = module ? module->GetVariable("beacon1") : nullptr;
        auto* beacon = beaconGlobal ? static_cast<Entity*>(beaconGlobal->value.p) : nullptr;
        const Variable* crateGlobal = module ? module->GetVariable("crate2") : nullptr;
        auto* crate = crateGlobal ? static_cast<Entity*>(crateGlobal->value.p) : nullptr;
        if (!beacon || !crate || !module->GetVariable("harbourLoaded")) {
            result = Fail("the harbour's entities and globals");
        } else {
            for (int frame = 0; frame < HARBOUR_FRAMES; ++frame) {
                world->UpdateTimer(1.0 / 60.0, frame / 60.0);
                beacon->CallMethod("Blink");
                if (!RenderFrame(world, pipeline))
                    result = Fail("rendering the harbour");
            }
            const int flashes = beacon->GetIVariable("flashes") ? beacon->GetIVariable("flashes")->GetInt() : -1;
            const int weight = crate->GetIVariable("weight") ? crate->GetIVariable("weight")->GetInt() : -1;
            LogF(0,
                 "harbour %s: %u entities from %u sources, beacon1 is a %s and flashed %d times in %d frames, "
                 "crate2 weighs %d",
                 world->GetName().cstr(), world->GetNumEntities(), data->GetNumEntities(),
                 beacon->GetClass()->GetName(), flashes, HARBOUR_FRAMES, weight);
            if (world->GetNumEntities() != 4 || flashes != 2 * HARBOUR_FRAMES || weight != 6 ||
                std::strcmp(beacon->GetClass()->GetName(), "Beacon_beacon1") != 0)
                result = Fail("the harbour's generated scripts");
        }
        world->UnloadEntities();
        if (script->GetStats()->instances != instancesBefore)
            result = Fail("freeing the harbour's entities");
        world->Cleanup();
        world->Release();
    }
    if (data)
        data->Release();
    delete manager;
    return result;
}

} // namespace headless
