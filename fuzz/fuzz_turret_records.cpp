// The turret and the Barque against outside bytes, in three forms chosen by
// the first byte (modulo 3):
//  - 0: the rest is entity-file text, one "key value" a line, given to a
//    turret as its source. The island defence type ends in 0..4 and the
//    level in 0..4 or 16, with at most one warning a key.
//  - 1: the rest is a save of turret and Barque records ("INST" objects
//    named by their class). A turret read whole holds finite aim angles in
//    [0, 360); one refused keeps its fresh values. A save read without
//    error is saved and read back; saved again, read and saved once more,
//    the last two saves are the same bytes.
//  - 2: the rest is a turret's network update: refused from any peer but
//    the server, and a taken one places the turret at a finite point.
//
// With QLR_WRITE_SEEDS=<folder> in the environment the program first writes
// its canonical inputs there (the seeds of tests/fuzz/turret_records).
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include <enet/enet.h>

#include "fuzz_saved_object.h"
#include "fuzz_seeds.h"
#include "ZeveDed/Entities/Interactive/Units/Naval/Barque.h"
#include "ZeveDed/Entities/Interactive/Units/Turret.h"
#include "common/qlr_memorybuffer.h"
#include "common/qlr_staticbuffer.h"
#include "common/qlr_stream.h"
#include "core/qlr_logseam.h"
#include "core/qlr_serialize.h"
#include "net/qlr_nethost.h"
#include "net/qlr_packetserializeinputadapter.h"
#include "net/qlr_packetserializeoutputadapter.h"
#include "script/qlr_scriptcontext.h"
#include "world/qlr_baseworld.h"
#include "world/qlr_entitydef.h"
#include "world/qlr_entitysource.h"

using namespace qlr;

namespace {

int g_warnings = 0;
void CountWarnings(int, const char* text, void*)
{
    if (text && std::strncmp(text, "!!! ", 4) == 0)
        ++g_warnings;
}

const uint kSave = MakeTypeCode('S', 'A', 'V', 'E');

struct Setup {
    StaticBuffer* pool = CreateStaticBuffer(1 << 20, 0);
    ScriptContext* context = new ScriptContext(pool);
    EntityDef def{CStr("Turret"), nullptr, false};
    Setup()
    {
        for (const char* name : {"Turret", "Barque"})
            if (!SerializeFactory::IsRegistered(name))
                SerializeFactory::Register(name, [](uint, const char*) -> void* { return nullptr; });
        for (const char* name : {"IslandDefenseType", "IslandDefenseLevel", "AIObstacle", "player", "style"}) {
            EntityDef::Key key;
            key.name = name;
            key.type = VT_INT;
            def.AddKey(key);
        }
    }
};

Setup& TheSetup()
{
    static Setup* setup = new Setup();
    ScriptContext::m_pCurrent = setup->context;
    BaseWorld::m_pCurrent = nullptr;
    return *setup;
}

bool InCircle(float degrees)
{
    return std::isfinite(degrees) && degrees >= 0.0f && degrees < 360.0f;
}

struct Objects {
    std::vector<game::Unit*> units;
    Objects() = default;
    Objects(const Objects&) = delete;
    Objects& operator=(const Objects&) = delete;
    ~Objects()
    {
        for (game::Unit* unit : units)
            delete unit;
    }
    game::Unit* Make(const char* className)
    {
        game::Unit* unit = nullptr;
        if (className && std::strcmp(className, "Turret") == 0)
            unit = new game::Turret(nullptr, nullptr);
        else if (className && std::strcmp(className, "Barque") == 0)
            unit = new game::Barque(nullptr, nullptr);
        if (unit)
            units.push_back(unit);
        return unit;
    }
    void Write(SerializeOutputAdapter& out) const
    {
        for (game::Unit* unit : units) {
            out.BeginObject(Entity::INSTANCE_TAG, dynamic_cast<game::Turret*>(unit) ? "Turret" : "Barque",
                            static_cast<Instance*>(unit));
            unit->Serialize(out);
            out.EndObject();
        }
    }
};

class Reader : public SerializeInputAdapter {
public:
    Reader(CInputStream* stream, StaticBuffer* pool, Objects& objects)
        : SerializeInputAdapter(kSave, 1, 0, stream, pool), m_objects(objects)
    {
    }
    void* CreateObject(uint, uint type, const char* className) override
    {
        if (type != Entity::INSTANCE_TAG)
            return nullptr;
        game::Unit* unit = m_objects.Make(className);
        return unit ? static_cast<void*>(static_cast<Instance*>(unit)) : nullptr;
    }
    void RestoreObject(void* object, uint, const char*) override
    {
        if (!object)
            return;
        auto* unit = static_cast<game::Unit*>(static_cast<Instance*>(object));
        const bool before = HasReadError();
        unit->Serialize(static_cast<SerializeInputAdapter&>(*this));
        const bool refused = before || HasReadError();
        auto* turret = dynamic_cast<game::Turret*>(unit);
        if (!turret)
            return;
        if (refused) {
            if (turret->GetAimYaw() != 0.0f || turret->GetAimPitch() != 0.0f || turret->GetIslandDefenseType() != 0 ||
                turret->GetDefenseFlags() != 0)
                __builtin_trap();
            return;
        }
        if (!InCircle(turret->GetAimYaw()) || !InCircle(turret->GetAimPitch()))
            __builtin_trap();
    }

private:
    Objects& m_objects;
};

bool Load(const uint8_t* data, size_t size, Objects& objects)
{
    return fuzzsave::LoadWhole<Reader>(data, size, objects);
}

std::vector<uint8_t> Save(const Objects& objects)
{
    return fuzzsave::SaveWhole(kSave, [&](SerializeOutputAdapter& out) { objects.Write(out); });
}

void CheckResave(const std::vector<uint8_t>& first)
{
    if (first.empty())
        return;
    Objects again;
    if (!Load(first.data(), first.size(), again))
        __builtin_trap(); // a save the program wrote does not read back
    fuzzsave::TrapUnlessSame(first, Save(again));
}

void FuzzKeys(const uint8_t* data, size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    std::vector<std::string> pairs;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        const std::string line = text.substr(start, end - start);
        const size_t space = line.find(' ');
        if (space != std::string::npos && line.find('\0') == std::string::npos) {
            pairs.push_back(line.substr(0, space));
            pairs.push_back(line.substr(space + 1));
        }
        start = end + 1;
    }
    std::vector<const char*> words;
    for (const std::string& p : pairs)
        words.push_back(p.c_str());
    Setup& setup = TheSetup();
    RWEntitySource source(&setup.def, CStr("Turret"));
    if (!source.SetKeys(static_cast<uint>(words.size() / 2), words.data()))
        return;
    std::vector<uint8_t> saved;
    {
        Objects objects;
        auto* turret = static_cast<game::Turret*>(objects.Make("Turret"));
        g_warnings = 0;
        turret->InitFromSource(&source);
        if (g_warnings > int(words.size() / 2))
            __builtin_trap();
        const int type = turret->GetIslandDefenseType();
        const int level = turret->GetIslandDefenseLevel();
        if (type > game::Turret::MaxDefenseType ||
            (level > game::Turret::MaxDefenseLevel && level != game::Turret::LevelNoCampaign))
            __builtin_trap();
        saved = Save(objects);
    }
    // The engine's transient update flag is saved as it stands: the bytes
    // settle after one reading.
    Objects read;
    if (!Load(saved.data(), saved.size(), read))
        __builtin_trap();
    CheckResave(Save(read));
}

void FuzzSave(const uint8_t* data, size_t size)
{
    std::vector<uint8_t> first;
    {
        Objects objects;
        if (!Load(data, size, objects))
            return;
        first = Save(objects);
    }
    // The bytes settle after one reading (see FuzzKeys).
    Objects read;
    if (!Load(first.data(), first.size(), read))
        __builtin_trap();
    CheckResave(Save(read));
}

void FuzzUpdate(const uint8_t* data, size_t size)
{
    ENetPacket* packet = enet_packet_create(size ? data : nullptr, size, 0);
    if (!packet)
        return;
    {
        game::Turret turret(nullptr, nullptr);
        const Matrix43 before = turret.IGetMatrix();
        PacketSerializeInputAdapter other(packet, nullptr);
        if (game::Unit::ReadNetworkUpdate(7, &turret, other) || !(turret.IGetMatrix() == before))
            __builtin_trap();
        PacketSerializeInputAdapter reader(packet, nullptr);
        if (!game::Unit::ReadNetworkUpdate(NetHost::SERVER_PEER, &turret, reader)) {
            if (!(turret.IGetMatrix() == before))
                __builtin_trap();
        } else {
            for (int row = 0; row < 4; ++row)
                for (int c = 0; c < 3; ++c)
                    if (!std::isfinite(turret.IGetMatrix().m[row][c]))
                        __builtin_trap();
        }
    }
    enet_packet_destroy(packet);
}

std::vector<uint8_t> Tagged(uint8_t mode, const std::vector<uint8_t>& body)
{
    std::vector<uint8_t> out{mode};
    out.insert(out.end(), body.begin(), body.end());
    return out;
}

std::vector<uint8_t> TextInput(const char* text)
{
    return Tagged(0, std::vector<uint8_t>(text, text + std::strlen(text)));
}

// The canonical inputs: entity keys in and out of range, a save of a
// turret and a Barque, and a turret's network update.
std::vector<std::vector<uint8_t>> CanonicalInputs()
{
    std::vector<std::vector<uint8_t>> inputs;
    inputs.push_back(TextInput("IslandDefenseType 2\nIslandDefenseLevel 3\nAIObstacle 1\n"));
    inputs.push_back(TextInput("IslandDefenseType 9\nIslandDefenseLevel 272\nAIObstacle 0\n"));
    inputs.push_back(TextInput("IslandDefenseType -4\nIslandDefenseLevel 16\n"));
    TheSetup();
    Objects objects;
    auto* turret = static_cast<game::Turret*>(objects.Make("Turret"));
    turret->SetIslandDefenseType(3);
    turret->SetIslandDefenseLevel(2);
    turret->SetAim(340.0f, 15.0f);
    objects.Make("Barque");
    inputs.push_back(Tagged(1, Save(objects)));
    {
        ENetPacket* packet = enet_packet_create(nullptr, 64, 0);
        PacketSerializeOutputAdapter writer(packet, nullptr);
        game::Turret unit(nullptr, nullptr);
        unit.SetOrigin(Vector3(10.0f, 20.0f, 30.0f));
        unit.WriteNetworkUpdate(writer);
        inputs.push_back(Tagged(2, std::vector<uint8_t>(packet->data, packet->data + writer.GetLength())));
        enet_packet_destroy(packet);
    }
    return inputs;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool quiet = (SetLogSeamSink(&CountWarnings, nullptr, nullptr), true);
    TheSetup();
    static const bool seeded = (fuzz_seeds::WriteSeeds(CanonicalInputs(), ".bin"), true);
    (void)quiet;
    (void)seeded;
    if (size == 0)
        return 0;
    switch (data[0] % 3) {
    case 0:
        FuzzKeys(data + 1, size - 1);
        break;
    case 1:
        FuzzSave(data + 1, size - 1);
        break;
    default:
        FuzzUpdate(data + 1, size - 1);
        break;
    }
    return 0;
}
