// The template cache: opening (every result code), the directory, typed
// reads inside a section, and the writer that produces caches.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

#include <unistd.h>

#include "datalib/DbexReader.h"
#include "datalib/DbexWriter.h"
#include "datalib_fixtures.h"

using namespace datalibtest;

namespace {

// A directory of `count` empty tables named T0, T1, ...
Bytes Directory(uint32_t count)
{
    Bytes bytes;
    bytes.Header().U32(count);
    for (uint32_t i = 0; i < count; ++i)
        bytes.Str("T" + std::to_string(i)).I32(0).I32(0).U32(0);
    return bytes;
}

struct OpenCase {
    const char* what;
    Bytes bytes;
    int code;
};

TEST(DbexReaderTest, OpenBufferAnswersEachCheckInOrder)
{
    Bytes cut = Directory(2);
    cut.Data.erase(cut.Data.end() - 6, cut.Data.end());

    Bytes duplicate;
    duplicate.Header().U32(2).Str("Entity").I32(0).I32(0).U32(0).Str("Entity").I32(0).I32(0).U32(0);

    const OpenCase cases[] = {
        {"empty directory", Directory(0), DBEX_OK},
        {"512 tables", Directory(512), DBEX_OK},
        {"cut inside the directory", cut, DBEX_STREAM_ERROR},
        {"cut inside the table count", Bytes().Header().Raw("\1\0", 2), DBEX_STREAM_ERROR},
        {"cut inside the version", Bytes().Raw("DBEX", 4).Str(kIdentifier).Raw("\1", 1), DBEX_STREAM_ERROR},
        {"negative identifier length", Bytes().Raw("DBEX", 4).I32(-1), DBEX_STREAM_ERROR},
        {"identifier longer than the data", Bytes().Raw("DBEX", 4).I32(1000).Raw("1.5", 3), DBEX_STREAM_ERROR},
        {"column count beyond the data", Bytes().Header().U32(1).Str("Entity").I32(0).I32(0).U32(0x40000000).I32(6),
         DBEX_STREAM_ERROR},
        {"negative table name length", Bytes().Header().U32(1).I32(-5), DBEX_STREAM_ERROR},
        {"identifier differs in one character", Bytes().Header("1.5.0027").U32(0), DBEX_WRONG_IDENTIFIER},
        {"wrong magic", Bytes().Raw("DBEY", 4).Str(kIdentifier).I32(1).U32(0), DBEX_WRONG_MAGIC},
        {"shorter than the magic", Bytes().Raw("DB", 2), DBEX_WRONG_MAGIC},
        {"version 2", Bytes().Header(kIdentifier, 2).U32(0), DBEX_WRONG_VERSION},
        {"513 tables", Directory(513), DBEX_TOO_MANY_TABLES},
        {"table count with the top bit set", Bytes().Header().U32(0x80000000u), DBEX_TOO_MANY_TABLES},
        {"two tables named Entity", duplicate, DBEX_DUPLICATE_TABLE},
    };
    for (const OpenCase& c : cases) {
        SCOPED_TRACE(c.what);
        DbexReader reader;
        EXPECT_EQ(reader.OpenBuffer(c.bytes.Data.data(), c.bytes.Size(), kIdentifier), c.code);
    }
}

TEST(DbexReaderTest, OpenFileCodes)
{
    std::filesystem::path dir = std::filesystem::temp_directory_path() / ("dbex_open_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    std::filesystem::path good = dir / "dbexport.bin";
    Bytes cache = Directory(3);
    std::ofstream(good, std::ios::binary).write(reinterpret_cast<const char*>(cache.Data.data()), cache.Size());

    DbexReader reader;
    EXPECT_EQ(reader.OpenFile((dir / "missing.bin").string(), kIdentifier), DBEX_CANNOT_OPEN);
    // A directory opens but reads nothing of the size it reports.
    EXPECT_EQ(reader.OpenFile(dir.string(), kIdentifier), DBEX_SHORT_FILE);
    EXPECT_EQ(reader.OpenFile(good.string(), kIdentifier), DBEX_OK);
    EXPECT_EQ(reader.Tables.size(), 3u);
    EXPECT_NE(reader.FindTable("T2"), nullptr);
    EXPECT_EQ(reader.OpenFile(good.string(), "1.5.0027"), DBEX_WRONG_IDENTIFIER);
    EXPECT_EQ(reader.Identifier, kIdentifier);
    std::filesystem::remove_all(dir);
}

TEST(DbexReaderTest, NullBlockOpensNothing)
{
    DbexReader reader;
    EXPECT_EQ(reader.OpenBuffer(nullptr, 100, kIdentifier), DBEX_OK);
    EXPECT_TRUE(reader.Tables.empty());
    EXPECT_EQ(reader.FindTable("Entity"), nullptr);
}

TEST(DbexReaderTest, TypedReadsFollowTheColumnTypes)
{
    // One table: integer, boolean (code 7), float, string; two rows.
    DbexWriter writer;
    ASSERT_TRUE(writer.BeginTable("Mixed", {DBEX_INTEGER, DBEX_BOOLEAN, DBEX_FLOAT, DBEX_STRING}));
    writer.WriteInt(-7);
    writer.WriteBool(true);
    writer.WriteFloat(2.5f);
    writer.WriteString(std::string("ab\0cd", 5));
    writer.WriteInt(8);
    writer.WriteBool(false);
    writer.WriteFloat(-0.0f);
    writer.WriteString("");
    ASSERT_TRUE(writer.BeginTable("Empty", {DBEX_INTEGER}));
    std::vector<uint8_t> cache;
    ASSERT_TRUE(writer.Finish(kIdentifier, cache)) << writer.Error();

    DbexReader reader;
    ASSERT_EQ(reader.OpenBuffer(cache.data(), cache.size(), kIdentifier), DBEX_OK);
    std::string reason;
    ASSERT_TRUE(reader.SelectTable("Mixed", reason));

    int32_t i = 0;
    bool b = false;
    float f = 0;
    std::string s = "unchanged";
    // Wrong type or column number: nothing read, position kept.
    std::size_t start = reader.Stream.Position();
    EXPECT_FALSE(reader.ReadString(1, s));
    EXPECT_FALSE(reader.ReadFloat(1, f));
    EXPECT_FALSE(reader.ReadInt(0, i));
    EXPECT_FALSE(reader.ReadInt(5, i));
    EXPECT_EQ(reader.Stream.Position(), start);
    EXPECT_EQ(s, "unchanged");

    ASSERT_TRUE(reader.ReadInt(1, i));
    ASSERT_TRUE(reader.ReadBool(2, b));
    ASSERT_TRUE(reader.ReadFloat(3, f));
    ASSERT_TRUE(reader.ReadString(4, s));
    EXPECT_EQ(i, -7);
    EXPECT_TRUE(b);
    EXPECT_EQ(f, 2.5f);
    EXPECT_EQ(s, "ab"); // the text ends at the zero byte

    ASSERT_TRUE(reader.HasRow());
    ASSERT_TRUE(reader.ReadInt(1, i));
    ASSERT_TRUE(reader.ReadInt(2, i)); // a boolean column reads as an integer too
    ASSERT_TRUE(reader.ReadFloat(3, f));
    ASSERT_TRUE(reader.ReadString(4, s));
    EXPECT_EQ(i, 0);
    EXPECT_EQ(s, "");
    EXPECT_FALSE(reader.HasRow());

    // A section of size 0 has no rows.
    ASSERT_TRUE(reader.SelectTable("Empty", reason));
    EXPECT_FALSE(reader.HasRow());
    EXPECT_FALSE(reader.SelectTable("mixed", reason)); // names match with case
}

TEST(DbexReaderTest, StringLengthsAreBoundedByTheData)
{
    const int32_t lengths[] = {-1, INT32_MIN, 1000, INT32_MAX};
    for (int32_t length : lengths) {
        SCOPED_TRACE(length);
        Bytes bytes;
        bytes.Header().U32(1);
        std::size_t directoryEnd = bytes.Size() + 5 + 12 + 4;
        bytes.Str("S").I32(static_cast<int32_t>(directoryEnd)).I32(8).U32(1).I32(DBEX_STRING);
        bytes.I32(length).Raw("abcd", 4);
        DbexReader reader;
        ASSERT_EQ(reader.OpenBuffer(bytes.Data.data(), bytes.Size(), kIdentifier), DBEX_OK);
        std::string reason;
        ASSERT_TRUE(reader.SelectTable("S", reason));
        std::string s;
        EXPECT_FALSE(reader.ReadString(1, s));
        EXPECT_FALSE(reader.HasRow());
    }
}

TEST(DbexWriterTest, RefusesValuesThatDoNotFitTheColumns)
{
    struct Case {
        const char* what;
        void (*write)(DbexWriter&);
    };
    const Case cases[] = {
        {"float into an integer column",
         [](DbexWriter& w) {
             w.BeginTable("T", {DBEX_INTEGER});
             w.WriteFloat(1);
         }},
        {"unfinished row",
         [](DbexWriter& w) {
             w.BeginTable("T", {DBEX_INTEGER, DBEX_STRING});
             w.WriteInt(1);
         }},
        {"table written twice",
         [](DbexWriter& w) {
             w.BeginTable("T", {DBEX_INTEGER});
             w.BeginTable("T", {DBEX_INTEGER});
         }},
        {"unknown type code", [](DbexWriter& w) { w.BeginTable("T", {8}); }},
        {"value before any table", [](DbexWriter& w) { w.WriteInt(1); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        DbexWriter writer;
        c.write(writer);
        std::vector<uint8_t> cache;
        EXPECT_FALSE(writer.Finish(kIdentifier, cache));
        EXPECT_FALSE(writer.Error().empty());
    }
}

} // namespace
