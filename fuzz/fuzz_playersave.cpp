// Reads arbitrary bytes as one of three inputs, chosen by the first byte:
// 0 a save of player records (every stored object of type "PLYR" is read
// by a side with the shipped eleven unit records), 1 a player-list message,
// 2 a unit readout's network message. A refused player load leaves the side
// byte for byte as it was; an accepted one saves, loads into a fresh side
// and saves again to the same bytes. A refused list or readout changes
// nothing; an accepted readout holds percentages up to 100.
//
// With QLR_WRITE_SEEDS=<folder> in the environment the program first writes
// its canonical inputs there (the seeds of tests/fuzz/playersave).
#include <enet/enet.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "fuzz_saved_object.h"
#include "fuzz_seeds.h"
#include "support/shipped_carrier_rows.h"
#include "ZeveDed/Entities/Interactive/Units/Unit.h"
#include "ZeveDed/Entities/Records/EntityBasic.h"
#include "ZeveDed/Strategy/PlayerList.h"
#include "ZeveDed/Strategy/GameStorage.h"
#include "AILib/StrategicAI.h"
#include "ZeveDed/Strategy/UnitReadout.h"
#include "ZeveDed/Strategy/VHPlayer.h"
#include "common/qlr_memorybuffer.h"
#include "common/qlr_staticbuffer.h"
#include "common/qlr_stream.h"
#include "core/qlr_logseam.h"
#include "core/qlr_serialize.h"
#include "net/qlr_packetserializeinputadapter.h"
#include "net/qlr_packetserializeoutputadapter.h"

using namespace qlr;

namespace {

const uint kSave = MakeTypeCode('S', 'A', 'V', 'E');
const uint kPlayer = MakeTypeCode('P', 'L', 'Y', 'R');

void Quiet(int, const char*, void*) {}

struct Setup {
    StaticBuffer* pool = CreateStaticBuffer(1 << 20, 0);
    Setup()
    {
        g_pStatic = pool;
        SetLogSeamSink(&Quiet, nullptr, nullptr);
        if (!SerializeFactory::IsRegistered("VHPlayer"))
            SerializeFactory::Register("VHPlayer", [](uint, const char*) -> void* { return nullptr; });
    }
};

void TheSetup()
{
    static Setup* setup = new Setup();
    (void)setup;
}

std::unique_ptr<VHPlayer> MakeSide()
{
    auto side = std::make_unique<VHPlayer>(1, "Side");
    side->BuildAssemblies(ShippedCarrierRows());
    return side;
}

std::vector<uint8_t> Save(const std::vector<std::unique_ptr<VHPlayer>>& sides)
{
    return fuzzsave::SaveWhole(kSave, [&](SerializeOutputAdapter& out) {
        for (const auto& side : sides) {
            out.BeginObject(kPlayer, "VHPlayer", static_cast<const void*>(side.get()));
            side->Write(out);
            out.EndObject();
        }
    });
}

std::vector<uint8_t> SaveOne(const VHPlayer& side)
{
    return fuzzsave::SaveWhole(kSave, [&](SerializeOutputAdapter& out) {
        out.BeginObject(kPlayer, "VHPlayer", static_cast<const void*>(&side));
        side.Write(out);
        out.EndObject();
    });
}

class Reader : public SerializeInputAdapter {
public:
    Reader(CInputStream* stream, StaticBuffer* pool, std::vector<std::unique_ptr<VHPlayer>>& sides)
        : SerializeInputAdapter(kSave, 1, 0, stream, pool), m_sides(sides)
    {
    }
    void* CreateObject(uint, uint type, const char*) override
    {
        if (type != kPlayer || m_sides.size() >= 8)
            return nullptr;
        m_sides.push_back(MakeSide());
        return m_sides.back().get();
    }
    void RestoreObject(void* object, uint type, const char*) override
    {
        if (!object || type != kPlayer)
            return;
        auto* side = static_cast<VHPlayer*>(object);
        const std::vector<uint8_t> before = SaveOne(*side);
        if (!side->Read(*this)) {
            m_refused = true;
            if (SaveOne(*side) != before)
                __builtin_trap();
        }
    }
    bool Refused() const { return m_refused; }

private:
    std::vector<std::unique_ptr<VHPlayer>>& m_sides;
    bool m_refused = false;
};

// Reads a save into sides; false on a read error or a refused record.
bool Load(const uint8_t* data, size_t size, std::vector<std::unique_ptr<VHPlayer>>& sides)
{
    return fuzzsave::LoadWhole<Reader>(data, size, sides);
}

void PlayerSave(const uint8_t* data, size_t size)
{
    std::vector<uint8_t> first;
    {
        std::vector<std::unique_ptr<VHPlayer>> sides;
        if (!Load(data, size, sides) || sides.empty())
            return;
        first = Save(sides);
    }
    std::vector<std::unique_ptr<VHPlayer>> again;
    if (!Load(first.data(), first.size(), again))
        __builtin_trap();
    if (Save(again) != first)
        __builtin_trap();
}

void PlayerListMessage(const uint8_t* data, size_t size)
{
    ENetPacket* packet = enet_packet_create(size ? data : nullptr, size, 0);
    if (!packet)
        return;
    PacketSerializeInputAdapter in(packet, nullptr);
    std::vector<std::string> names{"kept"};
    if (!playerlist::Read(in, "peer", names)) {
        if (names.size() != 1 || names[0] != "kept")
            __builtin_trap();
    } else {
        if (names.size() > playerlist::MaxPlayers)
            __builtin_trap();
        for (const std::string& name : names)
            if (name.size() > playerlist::MaxNameLength)
                __builtin_trap();
    }
    enet_packet_destroy(packet);
}

void ReadoutMessage(const uint8_t* data, size_t size)
{
    ENetPacket* packet = enet_packet_create(size ? data : nullptr, size, 0);
    if (!packet)
        return;
    PacketSerializeInputAdapter in(packet, nullptr);
    UnitReadout readout;
    UnitReadings readings;
    readings.health = 0.5f;
    readings.ammunition = 7;
    readout.Refresh(&readings);
    readout.TakeChanged();
    if (!readout.NetRead(in)) {
        if (readout.GetHealthPercent() != 50 || readout.GetAmmunition() != 7 || readout.TakeChanged())
            __builtin_trap();
    } else if (readout.GetHealthPercent() > 100 || readout.GetEnergyPercent() > 100 || !readout.TakeChanged()) {
        __builtin_trap();
    }
    enet_packet_destroy(packet);
}

std::vector<std::vector<uint8_t>> CanonicalInputs()
{
    std::vector<std::vector<uint8_t>> inputs;
    auto with = [&inputs](uint8_t mode, const std::vector<uint8_t>& bytes) {
        std::vector<uint8_t> input{mode};
        input.insert(input.end(), bytes.begin(), bytes.end());
        inputs.push_back(input);
    };
    {
        std::vector<std::unique_ptr<VHPlayer>> sides;
        sides.push_back(MakeSide());
        with(0, Save(sides));
        VHPlayer& side = *sides.back();
        side.SetUpgradeFlags(0xF0F00);
        side.GetAssembly(3)->MarkDestroyed();
        side.GetStockpileStorage()->AddItem(GameStorage::KindStockpile, 3211, 2);
        side.AddMinedResources(4.0f);
        side.SetCurrentAssembly(side.GetAssembly(2));
        side.CreateStrategicAIIn(false, nullptr);
        side.SetWaypoint("wp", "wp_entity");
        sides.push_back(MakeSide());
        with(0, Save(sides));
    }
    {
        // A side whose group holds two units (saved as references no save
        // object stands for) and whose waypoint waits for its entity.
        std::vector<std::unique_ptr<VHPlayer>> sides;
        sides.push_back(MakeSide());
        game::Unit first(nullptr, nullptr), second(nullptr, nullptr);
        sides.back()->AddToGroup(&first);
        sides.back()->AddToGroup(&second);
        sides.back()->SetWaypoint("north", "Beacon");
        with(0, Save(sides));
        sides.back()->Shutdown();
    }
    for (const std::vector<const char*>& names :
         {std::vector<const char*>{"Neutral", "Me", "Enemy"}, std::vector<const char*>{}}) {
        ENetPacket* packet = enet_packet_create(nullptr, 1024, 0);
        PacketSerializeOutputAdapter out(packet, nullptr);
        std::vector<std::unique_ptr<VHPlayer>> sides;
        std::vector<const VHPlayer*> list;
        for (const char* name : names) {
            sides.push_back(std::make_unique<VHPlayer>(unsigned(sides.size()), name));
            list.push_back(sides.back().get());
        }
        playerlist::Write(out, list);
        with(1, std::vector<uint8_t>(packet->data, packet->data + out.GetLength()));
        enet_packet_destroy(packet);
    }
    {
        ENetPacket* packet = enet_packet_create(nullptr, 64, 0);
        PacketSerializeOutputAdapter out(packet, nullptr);
        UnitReadout readout;
        UnitReadings readings;
        readings.health = 0.75f;
        readings.energy = 0.25f;
        readings.ammunition = 120;
        readout.Refresh(&readings);
        readout.NetWrite(out);
        with(2, std::vector<uint8_t>(packet->data, packet->data + out.GetLength()));
        enet_packet_destroy(packet);
    }
    return inputs;
}


} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    TheSetup();
    static const bool seeded = (fuzz_seeds::WriteSeeds(CanonicalInputs()), true);
    (void)seeded;
    if (size == 0)
        return 0;
    switch (data[0] % 3) {
    case 0:
        PlayerSave(data + 1, size - 1);
        break;
    case 1:
        PlayerListMessage(data + 1, size - 1);
        break;
    default:
        ReadoutMessage(data + 1, size - 1);
        break;
    }
    return 0;
}
