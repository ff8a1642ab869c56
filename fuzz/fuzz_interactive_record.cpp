// Reads arbitrary bytes through the interactive entity's readers. The first
// byte picks the reader: 0 a save whose "INST" objects become interactive
// entities, each reading its whole record; 1 the attached-parts record; 2 the
// equipment rack's record (two slots); 3 a server message block given to a
// client's copy. An entity whose record was refused holds nothing the record
// would have made (no storage record, style, rack or parts); a record read
// whole gives a record whose health and fuel lie in 0..1; the parts and the
// rack hold no more entries than their limits and the bytes allow; a message
// block that is refused changes nothing.
//
// With QLR_WRITE_SEEDS=<folder> in the environment the program first writes
// its canonical inputs there (the seeds of tests/fuzz/interactive_record).
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <enet/enet.h>

#include "fuzz_saved_object.h"
#include "fuzz_seeds.h"
#include "ZeveDed/Entities/Interactive/AttachedParts.h"
#include "ZeveDed/Entities/Interactive/EquipmentRack.h"
#include "ZeveDed/Entities/Interactive/InteractiveEntity.h"
#include "common/qlr_memorybuffer.h"
#include "common/qlr_staticbuffer.h"
#include "common/qlr_stream.h"
#include "core/qlr_serialize.h"
#include "net/qlr_nethost.h"
#include "net/qlr_packetserializeinputadapter.h"
#include "net/qlr_packetserializeoutputadapter.h"
#include "script/qlr_scriptcontext.h"
#include "world/qlr_baseworld.h"

using namespace qlr;

namespace {

const uint kSave = MakeTypeCode('S', 'A', 'V', 'E');

// What one save made: the entities, or the one parts list or rack.
struct Objects {
    std::vector<game::InteractiveEntity*> entities;
    std::vector<game::AttachedParts*> parts;
    std::vector<game::EquipmentRack*> racks;
    game::InteractiveEntity* owner = nullptr;

    Objects() = default;
    Objects(const Objects&) = delete;
    Objects& operator=(const Objects&) = delete;
    ~Objects()
    {
        for (game::EquipmentRack* rack : racks)
            delete rack;
        for (game::AttachedParts* list : parts)
            delete list;
        for (game::InteractiveEntity* entity : entities)
            delete entity;
        delete owner;
    }
};

class Reader : public SerializeInputAdapter {
public:
    Reader(CInputStream* stream, StaticBuffer* pool, Objects& objects, int mode, size_t size)
        : SerializeInputAdapter(kSave, 1, 0, stream, pool), m_objects(objects), m_mode(mode), m_size(size)
    {
    }
    void* CreateObject(uint, uint type, const char*) override
    {
        if (type != Entity::INSTANCE_TAG)
            return nullptr;
        if (m_mode == 0) {
            auto* entity = new game::InteractiveEntity(nullptr, nullptr);
            m_objects.entities.push_back(entity);
            return static_cast<Instance*>(entity);
        }
        if (m_mode == 1) {
            m_objects.parts.push_back(new game::AttachedParts());
            return m_objects.parts.back();
        }
        if (!m_objects.owner)
            m_objects.owner = new game::InteractiveEntity(nullptr, nullptr);
        m_objects.racks.push_back(new game::EquipmentRack(m_objects.owner, 2));
        return m_objects.racks.back();
    }
    void RestoreObject(void* object, uint, const char*) override
    {
        if (!object)
            return;
        const bool before = HasReadError();
        if (m_mode == 0) {
            auto* entity = static_cast<game::InteractiveEntity*>(static_cast<Instance*>(object));
            entity->Serialize(static_cast<SerializeInputAdapter&>(*this));
            if (before || HasReadError()) {
                if (entity->GetOwner() || entity->GetStyleInfo() || entity->GetRack() || entity->GetParts())
                    __builtin_trap();
                return;
            }
            const game::EntityBasic* record = entity->GetOwner();
            if (!record || !(record->GetHealth() >= 0.0f && record->GetHealth() <= 1.0f) ||
                !(record->GetFuel() >= 0.0f && record->GetFuel() <= 1.0f))
                __builtin_trap();
        } else if (m_mode == 1) {
            auto* list = static_cast<game::AttachedParts*>(object);
            const bool ok = list->Read(*this);
            if (list->GetPairs().size() > game::AttachedParts::MaxParts || (!ok && !list->GetPairs().empty()))
                __builtin_trap();
        } else {
            auto* rack = static_cast<game::EquipmentRack*>(object);
            const bool ok = rack->Read(*this);
            if (rack->GetItems().size() > m_size || rack->GetSlotCount() != 2 || (!ok && !rack->GetItems().empty()))
                __builtin_trap();
        }
    }

private:
    Objects& m_objects;
    int m_mode;
    size_t m_size;
};

void ReadSave(int mode, const uint8_t* data, size_t size)
{
    Objects objects;
    IStaticBuffer pool(1 << 16, false);
    CBufferInputStream stream(data, static_cast<int>(size));
    Reader in(&stream, &pool, objects, mode, size);
    if (!in.IsValid())
        return;
    if (in.CreateAllObjects())
        in.RestoreAllObjects();
}

void ReadMessages(const uint8_t* data, size_t size)
{
    ENetPacket* packet = enet_packet_create(size ? data : nullptr, size, 0);
    if (!packet)
        return;
    {
        game::InteractiveEntity copy(nullptr, nullptr);
        PacketSerializeInputAdapter reader(packet, nullptr);
        const Vector3 before = copy.GetOrigin();
        const bool ok = copy.OnMessage(NetHost::SERVER_PEER, 1, &reader);
        // Without a rack no selection can be taken; without a body no
        // velocity lands; the entity stays where it was.
        (void)ok;
        if (copy.GetRack() || !(copy.GetOrigin() == before))
            __builtin_trap();
        PacketSerializeInputAdapter other(packet, nullptr);
        if (copy.OnMessage(7, 1, &other))
            __builtin_trap();
    }
    enet_packet_destroy(packet);
}

// The canonical inputs: an entity with a record of its own, and a block
// of the three server messages.
std::vector<std::vector<uint8_t>> CanonicalInputs()
{
    std::vector<std::vector<uint8_t>> inputs;
    {
        MemoryBuffer buffer;
        {
            CMemoryOutputStream stream(&buffer);
            SerializeOutputAdapter out(kSave, 1, 0, &stream);
            game::InteractiveEntity entity(nullptr, nullptr);
            game::EntityBasic record;
            record.Adopt(&entity);
            out.BeginObject(Entity::INSTANCE_TAG, "InteractiveEntity", static_cast<Instance*>(&entity));
            entity.Serialize(out);
            out.EndObject();
            out.Close();
            entity.SetOwner(nullptr);
        }
        inputs.push_back(fuzzsave::WithMode(0, std::vector<uint8_t>(buffer.GetData(), buffer.GetData() + buffer.GetSize())));
    }
    {
        MemoryBuffer buffer;
        {
            CMemoryOutputStream stream(&buffer);
            SerializeOutputAdapter out(kSave, 1, 0, &stream);
            game::AttachedParts parts;
            out.BeginObject(Entity::INSTANCE_TAG, "Parts", &parts);
            parts.Write(out);
            out.EndObject();
            game::InteractiveEntity owner(nullptr, nullptr);
            game::EquipmentRack rack(&owner, 2);
            out.BeginObject(Entity::INSTANCE_TAG, "Rack", &rack);
            rack.Write(out);
            out.EndObject();
            out.Close();
        }
        const std::vector<uint8_t> body(buffer.GetData(), buffer.GetData() + buffer.GetSize());
        inputs.push_back(fuzzsave::WithMode(1, body));
        inputs.push_back(fuzzsave::WithMode(2, body));
    }
    {
        ENetPacket* packet = enet_packet_create(nullptr, 64, 0);
        PacketSerializeOutputAdapter writer(packet, nullptr);
        writer.WriteUByte(3);
        writer.WriteUByte(3);
        writer.WriteFloat(1.0f);
        writer.WriteUByte(5);
        writer.WriteUByte(0);
        writer.WriteUByte(8);
        writer.WriteUInt32(0);
        writer.WriteVector3(Vector3(1.0f, 2.0f, 3.0f));
        inputs.push_back(fuzzsave::WithMode(3, std::vector<uint8_t>(packet->data, packet->data + writer.GetLength())));
        enet_packet_destroy(packet);
    }
    return inputs;
}


} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzzsave::UseRecordContext({"InteractiveEntity", "Rack", "Parts"});
    static const bool seeded = (fuzz_seeds::WriteSeeds(CanonicalInputs()), true);
    (void)seeded;
    if (size < 1)
        return 0;
    const int mode = data[0] & 3;
    if (mode == 3)
        ReadMessages(data + 1, size - 1);
    else
        ReadSave(mode, data + 1, size - 1);
    return 0;
}
