// The pool a reader of outside bytes is given: sized from the stream's string
// table so that every string of a valid file fits, whatever their lengths,
// and kept small for a table the reader refuses.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "common/qlr_endian.h"
#include "common/qlr_memory.h"
#include "common/qlr_memorybuffer.h"
#include "common/qlr_staticbuffer.h"
#include "common/qlr_stream.h"
#include "core/qlr_serialize.h"
#include "core/qlr_serializepool.h"

using namespace qlr;

namespace {

constexpr uint FILE_TYPE = MakeTypeCode('P', 'O', 'O', 'L');

class TableReader : public SerializeInputAdapter {
public:
    TableReader(CInputStream* stream, StaticBuffer* pool) : SerializeInputAdapter(FILE_TYPE, 1, 0, stream, pool) {}
    void* CreateObject(uint, uint, const char*) override { return nullptr; }
    void RestoreObject(void*, uint, const char*) override {}
};

// A stream with one object and a string table of the given texts (entered
// by address, so equal texts are entered twice).
std::vector<uchar> WriteTable(const std::vector<std::string>& texts)
{
    MemoryBuffer buffer;
    CMemoryOutputStream stream(&buffer);
    SerializeOutputAdapter out(FILE_TYPE, 1, 0, &stream);
    out.BeginObject(FILE_TYPE, nullptr, &buffer);
    out.WriteUInt32(7);
    out.EndObject();
    for (const std::string& text : texts)
        out.AddString(text.c_str());
    EXPECT_TRUE(out.Close());
    return std::vector<uchar>(buffer.GetData(), buffer.GetData() + buffer.GetSize());
}

// Opens the bytes with a pool of the size answered for them; the strings
// the reader holds, or none when it refused the stream.
std::unique_ptr<std::vector<std::string>> ReadTable(const std::vector<uchar>& bytes, uint* poolSize = nullptr)
{
    const uint size = SerializeStringPoolSize(bytes.data(), static_cast<uint>(bytes.size()));
    if (poolSize)
        *poolSize = size;
    std::unique_ptr<StaticBuffer> pool(CreateStaticBuffer(size, 0));
    EXPECT_TRUE(pool);
    CBufferInputStream stream(bytes.data(), static_cast<int>(bytes.size()));
    TableReader in(&stream, pool.get());
    if (!in.IsValid())
        return nullptr;
    auto strings = std::make_unique<std::vector<std::string>>();
    for (int i = 0; in.GetString(i); ++i)
        strings->push_back(in.GetString(i));
    return strings;
}

std::vector<std::string> Numbered(uint count, const std::string& prefix)
{
    std::vector<std::string> texts;
    for (uint i = 0; i < count; ++i)
        texts.push_back(prefix + std::to_string(i));
    return texts;
}

TEST(SerializeStringPool, EveryStringOfAValidTableFitsThePoolAnswered)
{
    struct Case {
        const char* what;
        std::vector<std::string> texts;
    };
    std::vector<std::string> mixed;
    for (uint i = 0; i < 3000; ++i)
        mixed.push_back(std::string(i % 41, static_cast<char>('a' + i % 26)) + std::to_string(i));
    std::vector<std::string> repeated(5000, "same");
    repeated.push_back("");
    const Case cases[] = {
        // Each short string costs the pool a head many times its length.
        {"many one- to five-character strings", Numbered(40000, "")},
        {"a table near the reader's limit", Numbered(90000, "unit_")},
        {"one long string", {std::string(SerializeAdapter::MAX_STRING_TABLE - 1, 'x')}},
        {"lengths from 1 to 45", mixed},
        {"equal texts and an empty one", repeated},
        {"no strings", {}},
    };
    for (const Case& c : cases) {
        const std::vector<uchar> bytes = WriteTable(c.texts);
        std::unique_ptr<std::vector<std::string>> read = ReadTable(bytes);
        ASSERT_TRUE(read) << c.what;
        EXPECT_EQ(*read, c.texts) << c.what;
    }
}

// A stream whose string table is the given bytes, the largest the reader
// takes when they are MAX_STRING_TABLE of them.
std::vector<uchar> WithTable(const std::vector<uchar>& table)
{
    std::vector<uchar> bytes = WriteTable({});
    StoreLE32(&bytes[8], static_cast<uint>(bytes.size()));
    StoreLE32(&bytes[12], static_cast<uint>(table.size()));
    bytes.insert(bytes.end(), table.begin(), table.end());
    return bytes;
}

// However its table is made up, the largest table a reader takes asks for
// a pool of a small multiple of the file: equal short texts count once (a
// million empty strings ask for one), and what distinct strings ask stays
// within about eleven bytes for each of the table's; the reader's list of
// the strings takes a pointer for each and no more.
TEST(SerializeStringPool, TheLargestValidTableAsksASmallMultipleOfTheFile)
{
    const uint limit = SerializeAdapter::MAX_STRING_TABLE;
    std::vector<uchar> distinct;
    for (uint i = 0; distinct.size() + 4 <= limit; ++i) {
        distinct.push_back(static_cast<uchar>(1 + i % 255));
        distinct.push_back(static_cast<uchar>(1 + i / 255 % 255));
        distinct.push_back(static_cast<uchar>(1 + i / (255 * 255)));
        distinct.push_back(0);
    }
    std::vector<uchar> shortOnes;
    for (uint i = 0; shortOnes.size() + 5 <= limit; ++i) {
        shortOnes.push_back(static_cast<uchar>('a' + i % 26));
        shortOnes.push_back(0);
        shortOnes.push_back(static_cast<uchar>('a' + i % 7));
        shortOnes.push_back(static_cast<uchar>('a' + i % 5));
        shortOnes.push_back(0);
    }
    struct Case {
        const char* what;
        std::vector<uchar> table;
        uint strings;
    };
    const Case cases[] = {
        {"a million empty strings", std::vector<uchar>(limit, 0), limit},
        {"distinct strings of three characters", distinct, static_cast<uint>(distinct.size() / 4)},
        {"strings of one and two characters, repeated", shortOnes, static_cast<uint>(shortOnes.size() / 5 * 2)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::vector<uchar> bytes = WithTable(c.table);
        const uint64 file = bytes.size();
        const uint poolSize = SerializeStringPoolSize(bytes.data(), static_cast<uint>(bytes.size()));
        EXPECT_LE(poolSize, 11 * file);
        const int before = MemoryManager::GetTotalAllocated();
        {
            std::unique_ptr<StaticBuffer> pool(CreateStaticBuffer(poolSize, 0));
            ASSERT_TRUE(pool);
            CBufferInputStream stream(bytes.data(), static_cast<int>(bytes.size()));
            TableReader in(&stream, pool.get());
            ASSERT_TRUE(in.IsValid());
            EXPECT_NE(in.GetString(static_cast<int>(c.strings) - 1), nullptr);
            EXPECT_EQ(in.GetString(static_cast<int>(c.strings)), nullptr);
            if (c.table[0] == 0) {
                EXPECT_LE(MemoryManager::GetTotalAllocated() - before, 9 * static_cast<int>(file))
                    << "the pool and the list of a million strings";
            }
        }
    }
}

TEST(SerializeStringPool, TablesTheReaderRefusesGetTheLeastPool)
{
    const std::vector<uchar> good = WriteTable(Numbered(100, "s"));
    const uint tocOffset = LoadLE32(&good[16]);
    struct Case {
        const char* what;
        std::function<void(std::vector<uchar>&)> damage;
    };
    const Case cases[] = {
        {"shorter than the header", [](std::vector<uchar>& b) { b.resize(100); }},
        {"never closed", [](std::vector<uchar>& b) { StoreLE32(&b[16], 0); }},
        {"contents inside the header", [](std::vector<uchar>& b) { StoreLE32(&b[16], 20); }},
        {"contents past the end", [](std::vector<uchar>& b) { StoreLE32(&b[16], static_cast<uint>(b.size())); }},
        {"more items than the stream holds", [&](std::vector<uchar>& b) { StoreLE32(&b[tocOffset + 1], 0x00100000u); }},
        {"a table past the end", [](std::vector<uchar>& b) { StoreLE32(&b[12], LoadLE32(&b[12]) + 1); }},
        {"a table claimed at 4 GB", [](std::vector<uchar>& b) { StoreLE32(&b[12], 0xFFFFFFF0u); }},
        {"the tables cut off", [](std::vector<uchar>& b) { b.resize(b.size() - 10); }},
    };
    for (const Case& c : cases) {
        std::vector<uchar> bytes = good;
        c.damage(bytes);
        uint poolSize = 0;
        EXPECT_FALSE(ReadTable(bytes, &poolSize)) << c.what;
        EXPECT_EQ(poolSize, MIN_STRING_POOL) << c.what;
    }
    EXPECT_EQ(SerializeStringPoolSize(nullptr, 0), MIN_STRING_POOL);

    // A whole table over the reader's limit asks for nothing either: the
    // load fails cleanly instead of sizing a pool after it.
    uint poolSize = 0;
    EXPECT_FALSE(ReadTable(WriteTable(Numbered(200000, "unit_")), &poolSize));
    EXPECT_EQ(poolSize, MIN_STRING_POOL);
}

} // namespace
