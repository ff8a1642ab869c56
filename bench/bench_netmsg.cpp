// Encoding and decoding three of the game's network messages with the
// engine's packet writer and reader, against msgpack-c packing the same
// fields: a player's input (kind 0: the common record and the control
// record), a unit action of kind 9 (an assembly's state record), and the
// welcome (version, seat, 16 player names, the world). One item is one
// message written and read back; the bytes of each message are reported.
#include <msgpack.hpp>

#include <string>
#include <vector>

#include "ZeveDed/Multiplayer/GameProtocol.h"
#include "ZeveDed/Control/InputRecordSets.h"
#include "ZeveDed/Strategy/PlayerList.h"
#include "bench_common.h"
#include "net/qlr_packetserializeinputadapter.h"
#include "net/qlr_packetserializeoutputadapter.h"

namespace {

constexpr unsigned kBatch = 256;

const char* const kNames[16] = {"Neutral", "Alice", "Bob",   "Carol", "Dave", "Eve",     "Frank", "Grace",
                                "Heidi",   "Ivan",  "Judy",  "Mallory", "Niaj", "Olivia", "Peggy", "Rupert"};
const char* const kWorld = "worlds/Arena_Archipelago.ent";

struct StateRecord {
    unsigned char kind = 9, player = 3;
    unsigned entity = 4711;
    unsigned char slot = 2, highlight = 1;
    unsigned words[4] = {1, 2, 3, 4};
    float values[5] = {0.5f, 1.5f, 2.5f, 3.5f, 4.5f};
    signed char owner = 3;
};

// The engine's side: a packet per message, written then read back.
class Packet {
public:
    Packet() : m_packet(enet_packet_create(nullptr, 1024, 0)) {}
    ~Packet() { enet_packet_destroy(m_packet); }
    qlr::PacketSerializeOutputAdapter Writer() { return qlr::PacketSerializeOutputAdapter(m_packet, nullptr); }
    qlr::PacketSerializeInputAdapter Reader() { return qlr::PacketSerializeInputAdapter(m_packet, nullptr); }

private:
    ENetPacket* m_packet;
};

void BM_InputEngine(benchmark::State& state)
{
    InputRecordSets client, server;
    Packet packet;
    unsigned bytes = 0;
    for (auto _ : state) {
        for (unsigned i = 0; i < kBatch; ++i) {
            InputRecordSets::Set* set = client.Get(3);
            set->common.Accumulate(0, 0.25f);
            set->common.SetButton(4, true, true);
            set->control.Nudge(0.5f);
            auto writer = packet.Writer();
            client.Write(writer, 3, InputRecordSets::KindControl);
            bytes = writer.GetLength();
            auto reader = packet.Reader();
            benchmark::DoNotOptimize(server.Read(reader, 3));
        }
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kBatch);
    state.counters["bytes_per_message"] = bytes;
}

void BM_InputMsgpack(benchmark::State& state)
{
    msgpack::sbuffer buffer;
    float axes[3] = {0.0f, 0.0f, 0.0f}, aim[3] = {0.0f, 0.0f, 1.0f}, steer[2] = {0.0f, 0.0f};
    unsigned bytes = 0;
    for (auto _ : state) {
        for (unsigned i = 0; i < kBatch; ++i) {
            axes[0] += 0.25f;
            steer[1] += 0.05f;
            buffer.clear();
            msgpack::packer<msgpack::sbuffer> pk(buffer);
            pk.pack_array(9);
            pk.pack(uint8_t(3));
            pk.pack(uint8_t(0));
            for (float a : axes)
                pk.pack(a);
            pk.pack(uint32_t(4));
            pk.pack_array(3);
            for (float a : aim)
                pk.pack(a);
            pk.pack(steer[0]);
            pk.pack(steer[1]);
            bytes = unsigned(buffer.size());
            msgpack::object_handle handle = msgpack::unpack(buffer.data(), buffer.size());
            const msgpack::object& o = handle.get();
            float read[3];
            for (int k = 0; k < 3; ++k)
                read[k] = o.via.array.ptr[2 + k].as<float>();
            benchmark::DoNotOptimize(read);
            benchmark::DoNotOptimize(o.via.array.ptr[5].as<uint32_t>());
            benchmark::DoNotOptimize(o.via.array.ptr[8].as<float>());
        }
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kBatch);
    state.counters["bytes_per_message"] = bytes;
}

void BM_UnitActionEngine(benchmark::State& state)
{
    StateRecord record, read;
    Packet packet;
    unsigned bytes = 0;
    for (auto _ : state) {
        for (unsigned i = 0; i < kBatch; ++i) {
            ++record.entity;
            auto w = packet.Writer();
            w.WriteUByte(record.kind);
            w.WriteUByte(record.player);
            w.WriteUInt32(record.entity);
            w.WriteUByte(record.slot);
            w.WriteUByte(record.highlight);
            for (unsigned word : record.words)
                w.WriteUInt32(word);
            for (float value : record.values)
                w.WriteFloat(value);
            w.WriteByte(static_cast<char>(record.owner));
            bytes = w.GetLength();
            auto r = packet.Reader();
            read.kind = r.ReadUByte();
            read.player = r.ReadUByte();
            read.entity = r.ReadUInt32();
            read.slot = r.ReadUByte();
            read.highlight = r.ReadUByte();
            for (unsigned& word : read.words)
                word = r.ReadUInt32();
            for (float& value : read.values)
                value = r.ReadFloat();
            read.owner = static_cast<signed char>(r.ReadByte());
            benchmark::DoNotOptimize(read);
        }
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kBatch);
    state.counters["bytes_per_message"] = bytes;
}

void BM_UnitActionMsgpack(benchmark::State& state)
{
    StateRecord record, read;
    msgpack::sbuffer buffer;
    unsigned bytes = 0;
    for (auto _ : state) {
        for (unsigned i = 0; i < kBatch; ++i) {
            ++record.entity;
            buffer.clear();
            msgpack::packer<msgpack::sbuffer> pk(buffer);
            pk.pack_array(15);
            pk.pack(record.kind);
            pk.pack(record.player);
            pk.pack(record.entity);
            pk.pack(record.slot);
            pk.pack(record.highlight);
            for (unsigned word : record.words)
                pk.pack(word);
            for (float value : record.values)
                pk.pack(value);
            pk.pack(record.owner);
            bytes = unsigned(buffer.size());
            msgpack::object_handle handle = msgpack::unpack(buffer.data(), buffer.size());
            const msgpack::object* f = handle.get().via.array.ptr;
            read.kind = f[0].as<unsigned char>();
            read.player = f[1].as<unsigned char>();
            read.entity = f[2].as<unsigned>();
            read.slot = f[3].as<unsigned char>();
            read.highlight = f[4].as<unsigned char>();
            for (int k = 0; k < 4; ++k)
                read.words[k] = f[5 + k].as<unsigned>();
            for (int k = 0; k < 5; ++k)
                read.values[k] = f[9 + k].as<float>();
            read.owner = f[14].as<signed char>();
            benchmark::DoNotOptimize(read);
        }
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kBatch);
    state.counters["bytes_per_message"] = bytes;
}

void BM_WelcomeEngine(benchmark::State& state)
{
    Packet packet;
    std::vector<std::string> names(16);
    std::string world;
    unsigned bytes = 0;
    for (auto _ : state) {
        for (unsigned i = 0; i < kBatch / 16; ++i) {
            auto w = packet.Writer();
            w.WriteUInt16(1);
            w.WriteUInt16(static_cast<unsigned short>(i & 15));
            w.WriteUByte(16);
            for (const char* name : kNames)
                w.WriteString(qlr::CStr(name));
            w.WriteString(qlr::CStr(kWorld));
            bytes = w.GetLength();
            // Read back as the client reads a welcome.
            auto r = packet.Reader();
            benchmark::DoNotOptimize(r.ReadUInt16());
            benchmark::DoNotOptimize(r.ReadUInt16());
            playerlist::Read(r, "server", names);
            world = gameprotocol::ReadText(r);
            benchmark::DoNotOptimize(world.data());
        }
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * (kBatch / 16));
    state.counters["bytes_per_message"] = bytes;
}

void BM_WelcomeMsgpack(benchmark::State& state)
{
    msgpack::sbuffer buffer;
    std::vector<std::string> names(16);
    std::string world;
    unsigned bytes = 0;
    for (auto _ : state) {
        for (unsigned i = 0; i < kBatch / 16; ++i) {
            buffer.clear();
            msgpack::packer<msgpack::sbuffer> pk(buffer);
            pk.pack_array(4);
            pk.pack(uint16_t(1));
            pk.pack(uint16_t(i & 15));
            pk.pack_array(16);
            for (const char* name : kNames)
                pk.pack(name);
            pk.pack(kWorld);
            bytes = unsigned(buffer.size());
            msgpack::object_handle handle = msgpack::unpack(buffer.data(), buffer.size());
            const msgpack::object* f = handle.get().via.array.ptr;
            benchmark::DoNotOptimize(f[0].as<uint16_t>());
            benchmark::DoNotOptimize(f[1].as<uint16_t>());
            const msgpack::object_array& list = f[2].via.array;
            for (unsigned k = 0; k < list.size && k < 16; ++k)
                names[k].assign(list.ptr[k].via.str.ptr, list.ptr[k].via.str.size);
            world.assign(f[3].via.str.ptr, f[3].via.str.size);
            benchmark::DoNotOptimize(world.data());
        }
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * (kBatch / 16));
    state.counters["bytes_per_message"] = bytes;
}

BENCHMARK(BM_InputEngine)->Name("Input/engine");
BENCHMARK(BM_InputMsgpack)->Name("Input/msgpack");
BENCHMARK(BM_UnitActionEngine)->Name("UnitAction9/engine");
BENCHMARK(BM_UnitActionMsgpack)->Name("UnitAction9/msgpack");
BENCHMARK(BM_WelcomeEngine)->Name("Welcome/engine");
BENCHMARK(BM_WelcomeMsgpack)->Name("Welcome/msgpack");

} // namespace

int main(int argc, char** argv)
{
    return RunRatioMain(argc, argv, "items_per_second",
                        {
                            {"input (kind 0), engine / msgpack", "Input/engine", "Input/msgpack", 1.0},
                            {"unit action 9, engine / msgpack", "UnitAction9/engine", "UnitAction9/msgpack", 1.0},
                            {"welcome, engine / msgpack", "Welcome/engine", "Welcome/msgpack", 1.0},
                        });
}
