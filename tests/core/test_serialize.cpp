#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "common/qlr_memorybuffer.h"
#include "common/qlr_staticbuffer.h"
#include "plat_heap.h"
#include "support/hex_bytes.h"
#include "support/alloc_sweep.h"
#include "support/log_capture.h"
#include "core/qlr_serialize.h"
#include "common/qlr_stream.h"
#include "files/qlr_vfile.h"

using namespace qlr;

namespace {

constexpr uint GAME = MakeTypeCode('G', 'A', 'M', 'E');
constexpr uint SHIP = MakeTypeCode('S', 'H', 'I', 'P');
constexpr uint CREW = MakeTypeCode('C', 'R', 'E', 'W');

struct Crew {
    int count = 0;
    std::string captain;
};

struct Ship {
    int hp = 0;
    std::string name;
    Crew* crew = nullptr;
    Ship* target = nullptr;
    float position[3] = {};
};

std::vector<uchar> Bytes(MemoryBuffer& buffer)
{
    return std::vector<uchar>(buffer.GetData(), buffer.GetData() + buffer.GetSize());
}

// Writes a game with a leading header block, a ship holding a nested crew
// and a forward reference to a second ship, which refers back to the first.
std::vector<uchar> WriteGame(StaticBuffer* pool)
{
    Crew crew{12, "Ilse"};
    Ship first{100, "Aurora", &crew, nullptr, {1.0f, 2.0f, 3.0f}};
    Ship second{55, "Borealis", nullptr, &first, {-1.0f, 0.5f, 0.0f}};
    first.target = &second;

    MemoryBuffer buffer;
    CMemoryOutputStream stream(&buffer);
    SerializeOutputAdapter out(GAME, 1, 2, &stream);
    out.SetStaticBuffer(pool);
    out.SetDescription("slot 1");

    // The leading block: its size first, so readers may pass over it.
    out.WriteUInt32(10 + 5);
    out.WriteInt32(42);
    out.WriteBool(true);
    out.WriteInt16(-2);
    out.WriteUInt8(7);

    const char* shipName = pool->AddString("Ship");
    out.BeginObject(SHIP, shipName, &first);
    out.WriteInt32(first.hp);
    out.WriteString(CStr(first.name.c_str()));
    out.WriteReference(CREW, first.crew);
    out.BeginObject(CREW, pool->AddString("Crew"), &crew);
    out.WriteInt32(crew.count);
    out.WriteString(CStr(crew.captain.c_str()));
    out.EndObject();
    out.WriteReference(SHIP, first.target);
    out.WriteVector3(first.position);
    out.EndObject();

    out.BeginObject(SHIP, shipName, &second);
    out.WriteInt32(second.hp);
    out.WriteString(CStr(second.name.c_str()));
    out.WriteReference(CREW, second.crew);
    out.WriteReference(SHIP, second.target);
    out.WriteVector3(second.position);
    out.EndObject();
    out.Close();
    return Bytes(buffer);
}

class GameReader : public SerializeInputAdapter {
public:
    using SerializeInputAdapter::SerializeInputAdapter;

    std::vector<Ship*> ships; // in restore order
    std::vector<Crew*> crews;

    ~GameReader() override
    {
        for (Ship* s : m_ownShips)
            delete s;
        for (Crew* c : m_ownCrews)
            delete c;
    }

    // The type code decides what the data hold; the class name must agree.
    void* CreateObject(uint, uint type, const char* className) override
    {
        if (!className)
            return nullptr;
        if (type == SHIP && std::strcmp(className, "Ship") == 0) {
            m_ownShips.push_back(static_cast<Ship*>(SerializeFactory::Create(className, type)));
            return m_ownShips.back();
        }
        if (type == CREW && std::strcmp(className, "Crew") == 0) {
            m_ownCrews.push_back(static_cast<Crew*>(SerializeFactory::Create(className, type)));
            return m_ownCrews.back();
        }
        return nullptr;
    }

    void RestoreObject(void* object, uint type, const char*) override
    {
        if (!object)
            return;
        if (type == SHIP) {
            auto* ship = static_cast<Ship*>(object);
            ships.push_back(ship);
            ship->hp = ReadInt32();
            const char* name = ReadString();
            ship->name = name ? name : "?";
            ship->crew = static_cast<Crew*>(ReadReference(CREW));
            ship->target = static_cast<Ship*>(ReadReference(SHIP));
            ReadVector3(ship->position);
        } else if (type == CREW) {
            auto* crew = static_cast<Crew*>(object);
            crews.push_back(crew);
            crew->count = ReadInt32();
            const char* captain = ReadString();
            crew->captain = captain ? captain : "?";
        }
    }

private:
    std::vector<Ship*> m_ownShips;
    std::vector<Crew*> m_ownCrews;
};

void* CreateShip(uint, const char*)
{
    return new Ship;
}
void* CreateCrew(uint, const char*)
{
    return new Crew;
}

class Serialize : public ::testing::Test {
protected:
    void SetUp() override
    {
        SerializeFactory::Register("Ship", &CreateShip);
        SerializeFactory::Register("Crew", &CreateCrew);
    }
    void TearDown() override { SerializeFactory::Clear(); }

    IStaticBuffer m_WritePool{1 << 16, false};
    IStaticBuffer m_ReadPool{1 << 16, false};
};

uint LE(const std::vector<uchar>& b, size_t at)
{
    return b[at] | b[at + 1] << 8 | b[at + 2] << 16 | static_cast<uint>(b[at + 3]) << 24;
}

TEST_F(Serialize, RoundTripMatchesGoldenBytes)
{
    std::vector<uchar> bytes = WriteGame(&m_WritePool);
    const std::string golden = std::string(QLR_TEST_DATA_DIR) + "/files/save_nested.hex";
    if (std::getenv("QLR_UPDATE_GOLDEN"))
        hexbytes::Save(golden, bytes, "A saved game: leading block, ship with nested crew, forward and backward references");
    EXPECT_EQ(bytes, hexbytes::Load(golden));

    // The type code is stored most significant byte first: "EMAG".
    ASSERT_GE(bytes.size(), 160u);
    EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + 4), "EMAG");
    EXPECT_EQ(LE(bytes, 4), 0x00010002u);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&bytes[24])), "slot 1");
    uint toc = LE(bytes, 16);
    EXPECT_EQ(bytes[toc], ST_UINT32);
    EXPECT_EQ(LE(bytes, toc + 1), 3u); // first ship, crew, second ship
    EXPECT_EQ(std::string(bytes.begin() + toc + 6, bytes.begin() + toc + 10), "PIHS");
    EXPECT_EQ(LE(bytes, 20), 5 + 3 * SerializeAdapter::TOC_ITEM_SIZE);
    // Pooled class names: "Ship" once for both ships, then "Crew".
    uint strings = LE(bytes, 8);
    EXPECT_EQ(strings, toc + LE(bytes, 20));
    EXPECT_EQ(std::string(bytes.begin() + strings, bytes.end()), std::string("Ship\0Crew\0", 10));

    MemoryBuffer buffer;
    buffer.Write(bytes.data(), static_cast<uint>(bytes.size()));
    buffer.Seek(0);
    CMemoryInputStream stream(&buffer);
    GameReader in(GAME, 1, 2, &stream, &m_ReadPool);
    ASSERT_TRUE(in.IsValid());
    EXPECT_STREQ(in.GetDescription(), "slot 1");
    // The leading block comes first, before any object.
    EXPECT_EQ(in.ReadUInt32(), 15u);
    EXPECT_EQ(in.ReadInt32(), 42);
    EXPECT_TRUE(in.ReadBool());
    EXPECT_EQ(in.ReadInt16(), -2);
    EXPECT_EQ(in.ReadUInt8(), 7);
    ASSERT_TRUE(in.CreateAllObjects());
    ASSERT_TRUE(in.RestoreAllObjects());
    EXPECT_FALSE(in.HasReadError());

    ASSERT_EQ(in.ships.size(), 2u);
    ASSERT_EQ(in.crews.size(), 1u);
    Ship* first = in.ships[0];
    Ship* second = in.ships[1];
    EXPECT_EQ(first->hp, 100);
    EXPECT_EQ(first->name, "Aurora");
    ASSERT_NE(first->crew, nullptr);
    EXPECT_EQ(first->crew->captain, "Ilse");
    ASSERT_NE(first->target, nullptr);
    EXPECT_EQ(first->target->name, "Borealis"); // forward reference
    EXPECT_EQ(first->position[2], 3.0f);
    EXPECT_EQ(in.crews[0]->count, 12);
    EXPECT_EQ(in.crews[0]->captain, "Ilse");
    EXPECT_EQ(second->name, "Borealis");
    EXPECT_EQ(second->crew, nullptr);
    ASSERT_NE(second->target, nullptr);
    EXPECT_EQ(second->target->name, "Aurora"); // backward reference
    EXPECT_EQ(second->position[0], -1.0f);
    // Class names now live in the reader's pool.
    EXPECT_TRUE(m_ReadPool.IsAllocated(in.GetString(0)));
}

TEST_F(Serialize, LeadingBlockCanBePassedOver)
{
    std::vector<uchar> bytes = WriteGame(&m_WritePool);
    CBufferInputStream stream(bytes.data(), static_cast<int>(bytes.size()));
    GameReader in(GAME, 1, 2, &stream, &m_ReadPool);
    ASSERT_TRUE(in.IsValid());
    in.Seek(static_cast<int>(in.ReadUInt32()));
    in.CreateAllObjects();
    in.RestoreAllObjects();
    ASSERT_EQ(in.ships.size(), 2u);
    EXPECT_EQ(in.ships[1]->target, in.ships[0]);
}

TEST_F(Serialize, EmptySaveIsValid)
{
    MemoryBuffer buffer;
    CMemoryOutputStream out(&buffer);
    SerializeOutputAdapter writer(GAME, 3, 0, &out);
    writer.Close();
    std::vector<uchar> bytes = Bytes(buffer);
    EXPECT_EQ(bytes.size(), 152u + 5u);
    CBufferInputStream stream(bytes.data(), static_cast<int>(bytes.size()));
    GameReader in(GAME, 3, 0, &stream, &m_ReadPool);
    EXPECT_TRUE(in.IsValid());
    EXPECT_EQ(in.GetTOC().Count(), 0u);
}

TEST_F(Serialize, HeadersThatDoNotMatchAreRefused)
{
    std::vector<uchar> good = WriteGame(&m_WritePool);
    struct Case {
        const char* what;
        uint type;
        ushort major, minor;
        size_t patchAt; // patch one word of the header with 0
    };
    const Case cases[] = {
        {"other type", MakeTypeCode('S', 'A', 'V', 'E'), 1, 2, 0},
        {"other major", GAME, 2, 2, 0},
        {"other minor", GAME, 1, 3, 0},
        {"never closed", GAME, 1, 2, 16},
    };
    for (const Case& c : cases) {
        std::vector<uchar> bytes = good;
        if (c.patchAt)
            std::memset(&bytes[c.patchAt], 0, 4);
        CBufferInputStream stream(bytes.data(), static_cast<int>(bytes.size()));
        GameReader in(c.type, c.major, c.minor, &stream, &m_ReadPool);
        EXPECT_FALSE(in.IsValid()) << c.what;
        EXPECT_FALSE(in.CreateAllObjects()) << c.what;
    }
}

TEST_F(Serialize, TruncatedSavesAreInvalid)
{
    std::vector<uchar> bytes = WriteGame(&m_WritePool);
    for (size_t n = 0; n < bytes.size(); ++n) {
        CBufferInputStream stream(bytes.data(), static_cast<int>(n));
        GameReader in(GAME, 1, 2, &stream, &m_ReadPool);
        EXPECT_FALSE(in.IsValid()) << n;
    }
}

// Reads whatever the adapter accepts, the way a careless owner would.
void ReadEverything(std::vector<uchar>& bytes, StaticBuffer* pool)
{
    CBufferInputStream stream(bytes.data(), static_cast<int>(bytes.size()));
    GameReader in(GAME, 1, 2, &stream, pool);
    if (!in.IsValid())
        return;
    in.ReadUInt32();
    in.CreateAllObjects();
    in.RestoreAllObjects();
}

TEST_F(Serialize, CorruptedBytesNeverCrash)
{
    LogCapture quiet;
    std::vector<uchar> good = WriteGame(&m_WritePool);
    IStaticBuffer pool(1 << 20, false);
    for (size_t i = 0; i < good.size(); ++i) {
        for (uchar value : {uchar(0x00), uchar(0x7F), uchar(0x80), uchar(0xFF)}) {
            std::vector<uchar> bytes = good;
            bytes[i] = value;
            ReadEverything(bytes, &pool);
        }
    }
}

TEST_F(Serialize, DamagedCountsAndIndicesSetTheReadError)
{
    LogCapture log;
    std::vector<uchar> good = WriteGame(&m_WritePool);
    uint toc = LE(good, 16);

    // An object count that the stream cannot hold.
    std::vector<uchar> bytes = good;
    bytes[toc + 1] = 0xFF;
    bytes[toc + 2] = 0xFF;
    {
        CBufferInputStream stream(bytes.data(), static_cast<int>(bytes.size()));
        GameReader in(GAME, 1, 2, &stream, &m_ReadPool);
        EXPECT_FALSE(in.IsValid());
    }

    // A string-table size past the end.
    bytes = good;
    bytes[13] = 0x10;
    {
        CBufferInputStream stream(bytes.data(), static_cast<int>(bytes.size()));
        GameReader in(GAME, 1, 2, &stream, &m_ReadPool);
        EXPECT_FALSE(in.IsValid());
    }

    // A class-name index past the string list: the owner is asked without a
    // name (this one creates nothing then).
    bytes = good;
    bytes[toc + 5 + 6] = 9;
    {
        CBufferInputStream stream(bytes.data(), static_cast<int>(bytes.size()));
        GameReader in(GAME, 1, 2, &stream, &m_ReadPool);
        ASSERT_TRUE(in.IsValid());
        in.CreateAllObjects();
        EXPECT_TRUE(in.HasReadError());
        in.RestoreAllObjects();
        EXPECT_EQ(in.ships.size(), 1u);
    }
}

TEST_F(Serialize, StringsPastTheirLimitsSetTheReadError)
{
    LogCapture log;
    MemoryBuffer buffer;
    CMemoryOutputStream out(&buffer);
    SerializeOutputAdapter writer(GAME, 1, 0, &out);
    std::string longText(20000, 'x');
    std::u16string longWide(20000, u'y');
    writer.WriteString(CStr(longText.c_str()));
    writer.WriteUnicodeString(longWide.c_str());
    writer.WriteInt32(77);
    // A pooled index the writer never produced: bit 31 and index 5.
    writer.WriteUInt8(0);
    writer.WriteInt32(99);
    writer.Close();
    std::vector<uchar> bytes = Bytes(buffer);
    // Turn the UInt8 and the Int32 after it into a string with index 5.
    size_t at = 152 + 6 + 20000 + 6 + 40000 + 5;
    ASSERT_EQ(bytes[at], ST_UINT8);
    const uchar pooled[] = {ST_STRING, ST_UINT32, 5, 0, 0, 0x80};
    std::memcpy(&bytes[at], pooled, sizeof pooled);

    CBufferInputStream stream(bytes.data(), static_cast<int>(bytes.size()));
    GameReader in(GAME, 1, 0, &stream, &m_ReadPool);
    ASSERT_TRUE(in.IsValid());
    EXPECT_EQ(in.ReadString(), nullptr);
    EXPECT_TRUE(in.HasReadError());
    EXPECT_EQ(in.ReadUnicodeString(), nullptr);
    EXPECT_EQ(in.ReadInt32(), 77); // the long texts were passed over
    EXPECT_EQ(in.ReadString(), nullptr);
    EXPECT_TRUE(in.HasReadError());
}

// An unregistered class makes nothing and is said once; it is no damage of
// the stream: the objects around it are made and read whole.
TEST_F(Serialize, UnregisteredClassNamesAreNotCreated)
{
    LogCapture log;
    std::vector<uchar> bytes = WriteGame(&m_WritePool);
    SerializeFactory::Unregister("Crew");
    CBufferInputStream stream(bytes.data(), static_cast<int>(bytes.size()));
    GameReader in(GAME, 1, 2, &stream, &m_ReadPool);
    ASSERT_TRUE(in.IsValid());
    in.ReadUInt32();
    in.CreateAllObjects();
    EXPECT_FALSE(in.HasReadError());
    in.RestoreAllObjects();
    EXPECT_FALSE(in.HasReadError());
    ASSERT_EQ(in.ships.size(), 2u);
    EXPECT_TRUE(in.crews.empty());
    EXPECT_EQ(in.ships[0]->crew, nullptr);
    EXPECT_EQ(in.ships[1]->name, "Borealis");
    ASSERT_NE(in.ships[1]->target, nullptr);
    EXPECT_EQ(in.ships[1]->target->name, in.ships[0]->name);
    ASSERT_FALSE(log.lines.empty());
    EXPECT_EQ(log.lines[0], "4 SerializeInputAdapter::CreateAllObjects - Unregistered class 'Crew'. Type 'CREW'");
    EXPECT_EQ(log.lines.back(),
              "4 SerializeInputAdapter::ReadReference - Not created object. Type 'CREW', Class 'Crew'");
}

TEST_F(Serialize, ReferencesToObjectsNeverStored)
{
    LogCapture log;
    int lost = 0, late = 0;
    MemoryBuffer buffer;
    CMemoryOutputStream out(&buffer);
    SerializeOutputAdapter writer(GAME, 1, 0, &out);
    writer.WriteReference(SHIP, &lost);
    writer.WriteReference(0, &late);
    writer.BeginObject(CREW, nullptr, &late);
    writer.EndObject();
    writer.Close();
    ASSERT_EQ(log.lines.size(), 1u);
    EXPECT_EQ(log.lines[0], "0 Object is not stored. Pointer 1, type 'SHIP', class NULL");
    // First referenced with the code 0: the object takes, in the table as
    // in its header, the code given when it was begun (both keep its bytes
    // in the file's order).
    std::vector<uchar> bytes = Bytes(buffer);
    uint toc = LE(bytes, 16);
    EXPECT_EQ(std::string(bytes.begin() + toc + 6, bytes.begin() + toc + 10), "WERC");
    EXPECT_EQ(std::string(bytes.begin() + 152 + 13, bytes.begin() + 152 + 17), "WERC");

    CBufferInputStream stream(bytes.data(), static_cast<int>(bytes.size()));
    GameReader in(GAME, 1, 0, &stream, &m_ReadPool);
    ASSERT_TRUE(in.IsValid());
    EXPECT_EQ(in.ReadReference(SHIP), nullptr);
    EXPECT_EQ(log.lines.back(), "4 SerializeInputAdapter::ReadReference - Object not presented in TOC. Type 'SHIP'");
}

// A ship referenced as a crew before its own record is written (as a player
// is referenced as an entity before its record): the table files it under the
// type it is stored under, so the reader creates and restores it; references
// under the other type still find it, with a warning.
TEST_F(Serialize, AnObjectKeepsTheTypeItIsStoredUnder)
{
    LogCapture log;
    Ship first{100, "Aurora", nullptr, nullptr, {}};
    Ship second{55, "Borealis", nullptr, &first, {}};
    MemoryBuffer buffer;
    CMemoryOutputStream stream(&buffer);
    SerializeOutputAdapter out(GAME, 1, 0, &stream);
    out.BeginObject(SHIP, "Ship", &first);
    out.WriteInt32(first.hp);
    out.WriteString(CStr(first.name.c_str()));
    out.WriteReference(CREW, &second);
    out.WriteReference(SHIP, &second);
    out.WriteVector3(first.position);
    out.EndObject();
    out.BeginObject(SHIP, "Ship", &second);
    out.WriteInt32(second.hp);
    out.WriteString(CStr(second.name.c_str()));
    out.WriteReference(CREW, nullptr);
    out.WriteReference(SHIP, &first);
    out.WriteVector3(second.position);
    out.EndObject();
    ASSERT_TRUE(out.Close());

    std::vector<uchar> bytes = Bytes(buffer);
    uint toc = LE(bytes, 16);
    // Both items of the table (tag and count, then 26 bytes each) carry the
    // code of a ship, big-endian, after their first tag.
    EXPECT_EQ(std::string(bytes.begin() + toc + 6, bytes.begin() + toc + 10), "PIHS");
    EXPECT_EQ(std::string(bytes.begin() + toc + 32, bytes.begin() + toc + 36), "PIHS");

    CBufferInputStream input(bytes.data(), static_cast<int>(bytes.size()));
    GameReader in(GAME, 1, 0, &input, &m_ReadPool);
    ASSERT_TRUE(in.IsValid());
    ASSERT_TRUE(in.CreateAllObjects());
    ASSERT_TRUE(in.RestoreAllObjects());
    ASSERT_EQ(in.ships.size(), 2u);
    EXPECT_EQ(in.ships[1]->name, "Borealis");
    EXPECT_EQ(in.ships[1]->hp, 55);
    ASSERT_NE(in.ships[0]->target, nullptr);
    ASSERT_NE(in.ships[1]->target, nullptr);
    EXPECT_EQ(in.ships[1]->target->name, in.ships[0]->name);
    EXPECT_EQ(in.ships[0]->target->name, "Borealis");
    // The reference of the other type still reaches the ship it was written for.
    ASSERT_NE(in.ships[0]->crew, nullptr);
    EXPECT_EQ(static_cast<Ship*>(static_cast<void*>(in.ships[0]->crew))->name, "Borealis");
    EXPECT_NE(std::find(log.lines.begin(), log.lines.end(),
                        "0 Referencing object as different type. Stored type 'SHIP', referenced as 'CREW'"),
              log.lines.end());
}

// Keys go to addresses in the order first seen, by pointers and references
// as well as by objects; the writer's table finds each object's item by its
// key however the three were mixed, and a key that never named an object has
// no item.
TEST_F(Serialize, TheWriterFindsItemsByKeysGivenInAnyOrder)
{
    int a = 0, b = 0, c = 0;
    MemoryBuffer buffer;
    CMemoryOutputStream stream(&buffer);
    SerializeOutputAdapter out(GAME, 1, 0, &stream);
    out.WritePointer(&a);
    out.WriteReference(SHIP, &b);
    out.BeginObject(CREW, nullptr, &c);
    out.EndObject();
    out.BeginObject(SHIP, nullptr, &b);
    out.EndObject();
    EXPECT_EQ(out.GetKey(&a), 1u);
    EXPECT_EQ(out.GetKey(&b), 2u);
    EXPECT_EQ(out.GetKey(&c), 3u);
    EXPECT_EQ(out.GetKey(nullptr), 0u);
    EXPECT_EQ(out.FindTOCItemIndex(0), -1);
    EXPECT_EQ(out.FindTOCItemIndex(1), -1);
    EXPECT_EQ(out.FindTOCItemIndex(2), 0);
    EXPECT_EQ(out.FindTOCItemIndex(3), 1);
    EXPECT_EQ(out.FindTOCItemIndex(4), -1);
    EXPECT_TRUE(out.IsStored(2));
    EXPECT_FALSE(out.IsReferenced(1));
    // The first key gets its item last.
    out.BeginObject(SHIP, nullptr, &a);
    out.EndObject();
    EXPECT_EQ(out.FindTOCItemIndex(1), 2);
    ASSERT_TRUE(out.Close());

    std::vector<uchar> bytes = Bytes(buffer);
    CBufferInputStream input(bytes.data(), static_cast<int>(bytes.size()));
    GameReader in(GAME, 1, 0, &input, &m_ReadPool);
    ASSERT_TRUE(in.IsValid());
    ASSERT_EQ(in.GetTOC().Count(), 3u);
    EXPECT_EQ(in.GetTOC()[0].address, 3u);
    EXPECT_EQ(in.GetTOC()[0].type, CREW);
    EXPECT_EQ(in.GetTOC()[1].address, 2u);
    EXPECT_EQ(in.GetTOC()[2].address, 1u);
    EXPECT_EQ(in.FindTOCItemIndex(1), 2);
}

// The reader resolves references whatever values the keys have: the keys
// this writer gives (1, 2, 3...), far apart values such as the pointers an
// older writer stored, and keys beyond the count of objects. Where two items
// share an address, the first keeps it.
TEST_F(Serialize, ReferencesResolveWhateverTheKeysLookLike)
{
    const std::vector<uchar> written = WriteGame(&m_WritePool);
    const uint toc = LE(written, 16);
    struct Case {
        const char* name;
        uint (*key)(uint);
    };
    const Case cases[] = {
        {"keys as written", [](uint k) { return k; }},
        {"pointer values", [](uint k) { return 0x08F3A000u + 0x40u * k; }},
        {"keys past the count", [](uint k) { return k + 1000u; }},
    };
    for (const Case& c : cases) {
        for (bool duplicate : {false, true}) {
            // Every reference (tag 19, tag 9, key) and table address (tag 2,
            // tag 9, key) takes the new value of its key.
            std::vector<uchar> bytes = written;
            for (size_t at = SerializeAdapter::HEADER_SIZE; at + 6 <= bytes.size(); ++at) {
                if (!((bytes[at] == ST_REFERENCE || (bytes[at] == ST_POINTER && at >= toc)) &&
                      bytes[at + 1] == ST_UINT32))
                    continue;
                const uint key = LE(bytes, at + 2);
                if (key == 0 || key > 3)
                    continue;
                const uint value = c.key(key);
                for (int i = 0; i < 4; ++i)
                    bytes[at + 2 + i] = static_cast<uchar>(value >> (8 * i));
            }
            // The third item (the second ship) takes the first ship's address.
            if (duplicate)
                for (int i = 0; i < 4; ++i)
                    bytes[toc + 5 + 2 * SerializeAdapter::TOC_ITEM_SIZE + 12 + i] = bytes[toc + 5 + 12 + i];
            CBufferInputStream stream(bytes.data(), static_cast<int>(bytes.size()));
            GameReader in(GAME, 1, 2, &stream, &m_ReadPool);
            ASSERT_TRUE(in.IsValid()) << c.name;
            EXPECT_EQ(in.FindTOCItemIndex(c.key(1)), 0) << c.name;
            EXPECT_EQ(in.FindTOCItemIndex(c.key(2)), 1) << c.name;
            EXPECT_EQ(in.FindTOCItemIndex(c.key(3)), duplicate ? -1 : 2) << c.name;
            EXPECT_EQ(in.FindTOCItemIndex(c.key(4)), -1) << c.name;
            ASSERT_TRUE(in.CreateAllObjects());
            ASSERT_TRUE(in.RestoreAllObjects());
            ASSERT_EQ(in.ships.size(), 2u) << c.name;
            ASSERT_EQ(in.crews.size(), 1u) << c.name;
            EXPECT_EQ(in.ships[0]->crew, in.crews[0]) << c.name;
            // Without its own address the second ship is out of reach.
            EXPECT_EQ(in.ships[0]->target, duplicate ? nullptr : in.ships[1]) << c.name;
            EXPECT_EQ(in.ships[1]->target, in.ships[0]) << c.name;
        }
    }
}

TEST_F(Serialize, NullAndEmptyStrings)
{
    MemoryBuffer buffer;
    CMemoryOutputStream out(&buffer);
    SerializeOutputAdapter writer(GAME, 1, 0, &out);
    writer.WriteString(CStr());
    writer.WriteString(CStr(""));
    writer.WriteUnicodeString(nullptr);
    writer.WriteUnicodeString(u"h\u00E9");
    writer.WriteDouble(-0.25);
    writer.Close();
    std::vector<uchar> bytes = Bytes(buffer);
    CBufferInputStream stream(bytes.data(), static_cast<int>(bytes.size()));
    GameReader in(GAME, 1, 0, &stream, &m_ReadPool);
    ASSERT_TRUE(in.IsValid());
    EXPECT_EQ(in.ReadString(), nullptr);
    const char* empty = in.ReadString();
    ASSERT_NE(empty, nullptr);
    EXPECT_STREQ(empty, "");
    EXPECT_EQ(in.ReadUnicodeString(), nullptr);
    EXPECT_EQ(std::u16string(in.ReadUnicodeString()), u"h\u00E9");
    EXPECT_EQ(in.ReadDouble(), -0.25);
    EXPECT_FALSE(in.HasReadError());
}

TEST_F(Serialize, ShortReadSetsTheFlag)
{
    std::vector<uchar> bytes = WriteGame(&m_WritePool);
    CBufferInputStream stream(bytes.data(), static_cast<int>(bytes.size()));
    GameReader in(GAME, 1, 2, &stream, &m_ReadPool);
    ASSERT_TRUE(in.IsValid());
    in.Seek(static_cast<int>(bytes.size()) - 152 - 3);
    EXPECT_EQ(in.ReadInt32(), 0);
    EXPECT_TRUE(in.HasReadError());
}

TEST(SerializeTypeCode, PrintsFromTheLeastSignificantByte)
{
    EXPECT_STREQ(TypeCodeText(GAME), "GAME");
    EXPECT_STREQ(TypeCodeText(0), "    ");
    // Five buffers in turn: five codes can go into one message.
    const char* a = TypeCodeText(SHIP);
    const char* b = TypeCodeText(CREW);
    const char* c = TypeCodeText(GAME);
    const char* d = TypeCodeText(0);
    const char* e = TypeCodeText(SHIP);
    EXPECT_STREQ(a, "SHIP");
    EXPECT_STREQ(b, "CREW");
    EXPECT_STREQ(c, "GAME");
    EXPECT_STREQ(d, "    ");
    EXPECT_STREQ(e, "SHIP");
}

} // namespace

namespace {

// A date is eight tagged unsigned 16-bit values in field order, read back
// in the same order; the day of week travels with it.
TEST_F(Serialize, DateTimeRoundTrip)
{
    SDateTime written;
    written.year = 2024;
    written.month = 12;
    written.dayOfWeek = 2;
    written.day = 31;
    written.hour = 23;
    written.minute = 59;
    written.second = 58;
    written.millisecond = 999;
    SDateTime extreme;
    extreme.year = 0xFFFF;
    extreme.millisecond = 0x8001;

    MemoryBuffer buffer;
    CMemoryOutputStream out(&buffer);
    SerializeOutputAdapter writer(GAME, 1, 0, &out);
    written.Serialize(writer);
    extreme.Serialize(writer);
    writer.Close();
    std::vector<uchar> bytes = Bytes(buffer);
    const uchar first[] = {ST_UINT16, 0xE8, 0x07, ST_UINT16, 12, 0, ST_UINT16, 2, 0, ST_UINT16, 31, 0};
    ASSERT_GT(bytes.size(), 152u + 48u);
    EXPECT_EQ(std::vector<uchar>(bytes.begin() + 152, bytes.begin() + 152 + sizeof first),
              std::vector<uchar>(first, first + sizeof first));

    CBufferInputStream stream(bytes.data(), static_cast<int>(bytes.size()));
    GameReader in(GAME, 1, 0, &stream, &m_ReadPool);
    ASSERT_TRUE(in.IsValid());
    SDateTime read, readExtreme;
    read.Serialize(in);
    readExtreme.Serialize(in);
    EXPECT_TRUE(read == written);
    EXPECT_EQ(read.dayOfWeek, 2);
    EXPECT_TRUE(readExtreme == extreme);
    EXPECT_FALSE(in.HasReadError());
    // A date cut short by the end of the stream sets the read error.
    in.Seek(static_cast<int>(bytes.size()) - 152 - 4);
    SDateTime past;
    past.Serialize(in);
    EXPECT_TRUE(in.HasReadError());
}

} // namespace

TEST_F(Serialize, ARefusedObjectDoesNotCloseTheOneAroundIt)
{
    MemoryBuffer buffer;
    CMemoryOutputStream out(&buffer);
    SerializeOutputAdapter writer(GAME, 3, 0, &out);
    // One more nested object than may be open at once: the innermost is
    // refused, and its EndObject must leave the object around it open.
    constexpr int N = SerializeOutputAdapter::MAX_OPEN + 1;
    int objects[N] = {};
    for (int i = 0; i < N; ++i) {
        writer.BeginObject(CREW, "Crew", &objects[i]);
        writer.WriteInt32(i);
    }
    uint endAt[N];
    for (int i = 0; i < N; ++i) {
        endAt[i] = static_cast<uint>(out.GetCurrentPosition());
        writer.EndObject();
        writer.WriteInt32(-i); // belongs to the object now innermost
    }
    const auto& toc = writer.GetTOC();
    ASSERT_EQ(toc.Count(), static_cast<uint>(N - 1));
    // The first EndObject closes the refused object, so the stored object j
    // ends at the (N - 1 - j)-th EndObject.
    for (uint j = 0; j < toc.Count(); ++j)
        EXPECT_EQ(toc[j].offset + toc[j].size, endAt[N - 1 - j]) << j;
    writer.Close();
}

namespace {

std::string Digest(const std::vector<uchar>& bytes)
{
    unsigned long long h = 1469598103934665603ull;
    for (uchar b : bytes)
        h = (h ^ b) * 1099511628211ull;
    return std::to_string(bytes.size()) + ":" + std::to_string(h);
}

// Every ship, crew and reference of a read game, as text.
std::string Describe(GameReader& in)
{
    std::string text;
    for (Ship* ship : in.ships) {
        text += ship->name + " " + std::to_string(ship->hp);
        text += " crew " + (ship->crew ? ship->crew->captain + " " + std::to_string(ship->crew->count) : "none");
        text += " target " + (ship->target ? ship->target->name : "none") + "; ";
    }
    return text;
}

} // namespace

// A read that memory refuses fails (the save is not valid) and loses
// nothing silently: its references resolve as in an unfailed read.
TEST_F(Serialize, AllocationSweepOfReadingASave)
{
    std::vector<uchar> bytes = WriteGame(&m_WritePool);
    // Many objects that refer to each other, so that the reader's tables grow.
    {
        MemoryBuffer buffer;
        CMemoryOutputStream stream(&buffer);
        SerializeOutputAdapter out(GAME, 1, 2, &stream);
        out.SetStaticBuffer(&m_WritePool);
        out.WriteUInt32(0);
        std::vector<Ship> ships(40);
        const char* name = m_WritePool.AddString("Ship");
        for (size_t i = 0; i < ships.size(); ++i) {
            ships[i].hp = static_cast<int>(i);
            ships[i].name = "S" + std::to_string(i);
            ships[i].target = &ships[(i * 7 + 3) % ships.size()];
        }
        for (Ship& ship : ships) {
            out.BeginObject(SHIP, name, &ship);
            out.WriteInt32(ship.hp);
            out.WriteString(CStr(ship.name.c_str()));
            out.WriteReference(CREW, nullptr);
            out.WriteReference(SHIP, ship.target);
            out.WriteVector3(ship.position);
            out.EndObject();
        }
        out.Close();
        bytes = Bytes(buffer);
    }
    SweepReport report = RunAllocationSweep([&]() -> SweepOutcome {
        CBufferInputStream stream(bytes.data(), static_cast<int>(bytes.size()));
        GameReader in(GAME, 1, 2, &stream, &m_ReadPool);
        if (!in.IsValid())
            return SweepOutcome::Failed();
        in.ReadUInt32();
        in.CreateAllObjects();
        in.RestoreAllObjects();
        return SweepOutcome::Result(Describe(in) + (in.HasReadError() ? " read error" : ""));
    });
    EXPECT_TRUE(report.ok) << report.problem;
    EXPECT_GT(report.failures, 0);
    std::printf("[ sweep    ] save read: %d runs, %d reported failures\n", report.runs, report.failures);
}

// A write that memory refuses (its tables or the stream's buffer) is
// reported by the writer; otherwise its bytes are those of an unfailed write.
TEST_F(Serialize, AllocationSweepOfWritingASave)
{
    SweepReport report = RunAllocationSweep([&]() -> SweepOutcome {
        std::vector<Ship> ships(30);
        std::vector<Crew> crews(10);
        MemoryBuffer buffer(16);
        CMemoryOutputStream stream(&buffer);
        SerializeOutputAdapter out(GAME, 1, 2, &stream);
        out.SetStaticBuffer(&m_WritePool);
        out.SetDescription("sweep");
        out.WriteUInt32(0);
        const char* shipName = m_WritePool.AddString("Ship");
        for (size_t i = 0; i < ships.size(); ++i) {
            Ship& ship = ships[i];
            ship.hp = static_cast<int>(i);
            ship.name = "ship " + std::to_string(i);
            ship.crew = i % 3 == 0 ? &crews[i / 3] : nullptr;
            ship.target = &ships[(i * 11 + 5) % ships.size()];
            out.BeginObject(SHIP, shipName, &ship);
            out.WriteInt32(ship.hp);
            out.WriteString(CStr(ship.name.c_str()));
            out.WriteReference(CREW, ship.crew);
            if (ship.crew) {
                out.BeginObject(CREW, "Crew", ship.crew); // a name outside the pool
                out.WriteInt32(static_cast<int>(i));
                out.WriteString(CStr("captain"));
                out.EndObject();
            }
            out.WriteReference(SHIP, ship.target);
            out.WriteVector3(ship.position);
            out.EndObject();
        }
        bool closed = out.Close();
        if (out.HasWriteError() || !closed)
            return SweepOutcome::Failed();
        return SweepOutcome::Result(Digest(Bytes(buffer)));
    });
    EXPECT_TRUE(report.ok) << report.problem;
    EXPECT_GT(report.failures, 0);
    std::printf("[ sweep    ] save write: %d runs, %d reported failures\n", report.runs, report.failures);
}

// Registration checks the memory manager's answer before it builds the
// table in it.
TEST(SerializeFactoryMemory, RegisterSurvivesARefusedTable)
{
    SerializeFactory::Clear();
    struct RefuseAll {
        static bool Hook(size_t, void*) { return true; }
    };
    plat::SetHeapFaultHook(&RefuseAll::Hook, nullptr);
    bool registered = SerializeFactory::Register("Ship", &CreateShip);
    plat::SetHeapFaultHook(nullptr, nullptr);
    EXPECT_FALSE(registered);
    EXPECT_FALSE(SerializeFactory::IsRegistered("Ship"));
    EXPECT_TRUE(SerializeFactory::Register("Ship", &CreateShip));
    EXPECT_TRUE(SerializeFactory::IsRegistered("Ship"));
    SerializeFactory::Clear();
}
