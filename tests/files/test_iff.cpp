#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "common/qlr_memorybuffer.h"
#include "common/qlr_strings.h"
#include "files/qlr_iff.h"
#include "common/qlr_stream.h"

using namespace qlr;

namespace {

struct Vec3 {
    float x, y, z;
};

// Reads a hex fixture: byte pairs separated by white space, '#' comments.
std::vector<uchar> LoadHex(const char* name)
{
    std::ifstream file(std::string(QLR_TEST_DATA_DIR) + "/files/" + name);
    std::vector<uchar> bytes;
    std::string line;
    while (std::getline(file, line)) {
        std::istringstream words(line.substr(0, line.find('#')));
        std::string word;
        while (words >> word)
            bytes.push_back(static_cast<uchar>(std::stoul(word, nullptr, 16)));
    }
    return bytes;
}

std::vector<uchar> Bytes(const MemoryBuffer& buffer)
{
    return std::vector<uchar>(buffer.GetData(), buffer.GetData() + buffer.GetSize());
}

void WriteNested(COutputStream* stream)
{
    IFFOutput out;
    ASSERT_TRUE(out.Create(stream, "TEST"));
    EXPECT_EQ(out.BeginHunk("HEAD"), 2); // "FORM" is the first
    out.WriteInt32(1);
    out.WriteInt16(2);
    out.WriteFloat(1.5f);
    out.Write(0x01020304);
    out.Write(static_cast<short>(-2));
    out.WriteString("abc");
    out.WriteString(nullptr);
    out.WriteString("");
    EXPECT_TRUE(out.EndHunk());
    out.BeginHunk("LIST");
    out.BeginHunk("ITEM");
    out.WriteVector3(Vec3{1, 2, 3});
    out.EndHunk();
    out.BeginHunk("ITEM");
    out.WriteUInt16(0xBEEF);
    out.WriteUInt32(7);
    out.EndHunk();
    out.EndHunk();
    out.BeginHunk("RAWS");
    out.BeginSubHunk("SHRT");
    out.Write("xyz", 3);
    out.EndHunk();
    out.EndHunk();
    out.Close(); // ends "FORM"
}

} // namespace

TEST(IFF, WriterMatchesTheGoldenFile)
{
    MemoryBuffer buffer;
    CMemoryOutputStream stream(&buffer);
    WriteNested(&stream);
    EXPECT_FALSE(stream.IsOpen()); // the writer's Close closes the stream
    std::vector<uchar> golden = LoadHex("nested.iff.hex");
    ASSERT_EQ(golden.size(), 112u);
    EXPECT_EQ(Bytes(buffer), golden);
}

TEST(IFF, ReaderWalksTheNestedHunks)
{
    std::vector<uchar> file = LoadHex("nested.iff.hex");
    CBufferInputStream stream(file.data(), static_cast<int>(file.size()));
    HunkID form;
    IFFInput in;
    ASSERT_TRUE(in.Open(&stream, form));
    EXPECT_EQ(form, HunkID("TEST"));
    EXPECT_EQ(in.GetFormLength(), 104u);

    HunkID id;
    ASSERT_EQ(in.BeginHunk(id), 33);
    EXPECT_EQ(id, HunkID("HEAD"));
    int i32 = 0, big = 0;
    short i16 = 0, bigShort = 0;
    float f = 0;
    in.ReadInt32(i32);
    in.ReadInt16(i16);
    in.ReadFloat(f);
    in.ReadInt(big);
    in.ReadShort(bigShort);
    EXPECT_EQ(i32, 1);
    EXPECT_EQ(i16, 2);
    EXPECT_EQ(f, 1.5f);
    EXPECT_EQ(big, 0x01020304);
    EXPECT_EQ(bigShort, -2);
    char text[8] = "junk";
    EXPECT_EQ(in.ReadString(text, sizeof text), 3);
    EXPECT_STREQ(text, "abc");
    EXPECT_EQ(in.ReadString(text, sizeof text), 0); // null string
    EXPECT_STREQ(text, "");
    EXPECT_EQ(in.ReadString(text, sizeof text), 0);
    EXPECT_STREQ(text, "");
    EXPECT_TRUE(in.EndOfHunk());
    EXPECT_EQ(in.BeginHunk(id), -1); // nothing left in HEAD
    EXPECT_TRUE(in.EndHunk(true));

    ASSERT_EQ(in.BeginHunk(id), 34);
    EXPECT_EQ(id, HunkID("LIST"));
    std::vector<std::string> items;
    int length;
    while ((length = in.BeginHunk(id)) != -1) {
        items.push_back(std::string(id.Bytes(), 4) + ":" + std::to_string(length));
        if (items.size() == 1) {
            Vec3 v{};
            in.ReadVector3(v);
            EXPECT_EQ(v.z, 3.0f);
            EXPECT_TRUE(in.EndHunk(true));
        } else {
            ushort u16 = 0;
            in.ReadUInt16(u16);
            EXPECT_EQ(u16, 0xBEEF);
            // Half read: the rest is skipped and the caller told so.
            EXPECT_FALSE(in.EndHunk(true));
        }
    }
    EXPECT_EQ(items, (std::vector<std::string>{"ITEM:12", "ITEM:6"}));
    in.EndHunk();

    ASSERT_EQ(in.BeginHunk(id), 9);
    void* body = nullptr;
    int size = 0;
    EXPECT_EQ(in.LoadHunk(&body, &size), 9);
    EXPECT_EQ(std::string(static_cast<char*>(body), 9), std::string("SHRT\0\3xyz", 9));
    IFFInput::UnloadHunk(body);
    in.EndHunk();
    EXPECT_EQ(in.BeginHunk(id), -1); // end of the stream
    in.Close();
    EXPECT_FALSE(stream.IsOpen());
}

TEST(IFF, ForeignAndShortHeadersAreRefused)
{
    const char foreign[] = "RIFF\0\0\0\4WAVE";
    const char lying[] = "FORM\x7f\0\0\0TYPE";
    // The streams outlive the reader, which closes the last one it took.
    CBufferInputStream a(foreign, 12), b("FOR", 3), c(lying, 12);
    HunkID form;
    IFFInput in;
    EXPECT_FALSE(in.Open(&a, form));
    EXPECT_FALSE(in.IsOpen());
    EXPECT_EQ(in.BeginHunk(form), -1);

    EXPECT_FALSE(in.Open(&b, form));
    EXPECT_FALSE(in.Open(nullptr, form));

    // The form length is kept, not compared with the file.
    EXPECT_TRUE(in.Open(&c, form));
    EXPECT_EQ(form, HunkID("TYPE"));
    EXPECT_EQ(in.BeginHunk(form), -1);
}

TEST(IFF, LongStringsAreCutAndTerminated)
{
    MemoryBuffer buffer;
    CMemoryOutputStream stream(&buffer);
    IFFOutput out(&stream, "STRS");
    out.BeginHunk("TEXT");
    out.WriteString("abcdefghij");
    out.WriteInt32(42);
    out.EndHunk();
    out.Close();

    CMemoryInputStream source(&buffer);
    source.Seek(0);
    HunkID form;
    IFFInput in(&source, form);
    HunkID id;
    ASSERT_EQ(in.BeginHunk(id), 4 + 11 + 4);
    char small[4] = {'x', 'x', 'x', 'x'};
    EXPECT_EQ(in.ReadString(small, sizeof small), 10);
    EXPECT_STREQ(small, "abc"); // cut to the buffer, still terminated
    int after = 0;
    in.ReadInt32(after); // the rest of the text was skipped
    EXPECT_EQ(after, 42);

    // Into an owning string: the whole text, the terminator skipped.
    in.Seek(in.GetCurrentPosition() - 4 - 15);
    BaseString<CStrTraits> owned("old");
    EXPECT_EQ(in.ReadString(owned), 10);
    EXPECT_STREQ(owned.cstr(), "abcdefghij");
    EXPECT_EQ(owned.Length(), 10u);
    in.ReadInt32(after);
    EXPECT_EQ(after, 42);
}

TEST(IFF, NullStringsReadBackEmpty)
{
    MemoryBuffer buffer;
    CMemoryOutputStream stream(&buffer);
    IFFOutput out(&stream, "STRS");
    out.WriteString(nullptr);
    out.WriteString("");
    out.Close();
    CMemoryInputStream source(&buffer);
    source.Seek(0);
    HunkID form;
    IFFInput in(&source, form);
    BaseString<CStrTraits> text("x");
    EXPECT_EQ(in.ReadString(text), 0);
    EXPECT_TRUE(text.IsEmpty());
    EXPECT_EQ(in.ReadString(text), 0);
    EXPECT_TRUE(text.IsEmpty());
    EXPECT_EQ(in.GetCurrentPosition(), 12 + 4 + 5);
}

TEST(IFF, NestingStopsAtSixteenOpenHunks)
{
    MemoryBuffer buffer;
    CMemoryOutputStream stream(&buffer);
    IFFOutput out(&stream, "DEEP");
    for (int depth = 2; depth <= IFF::MAX_DEPTH; ++depth)
        EXPECT_EQ(out.BeginHunk("NEST"), depth);
    int before = out.GetCurrentPosition();
    EXPECT_EQ(out.BeginHunk("OVER"), -1); // refused, nothing written
    EXPECT_EQ(out.GetCurrentPosition(), before);
    out.WriteInt32(5);
    EXPECT_FALSE(out.EndHunk()); // answers the refused one
    for (int depth = IFF::MAX_DEPTH; depth > 1; --depth)
        EXPECT_TRUE(out.EndHunk());
    out.Close();

    CMemoryInputStream source(&buffer);
    source.Seek(0);
    HunkID form, id;
    IFFInput in(&source, form);
    int length = 0;
    for (int depth = 1; depth < IFF::MAX_DEPTH; ++depth)
        length = in.BeginHunk(id);
    EXPECT_EQ(length, 4);
    int value = 0;
    in.ReadInt32(value);
    EXPECT_EQ(value, 5);

    // A reader stack that is full refuses a further hunk.
    const std::vector<uchar> file = [] {
        std::vector<uchar> f = {'F', 'O', 'R', 'M', 0, 0, 0, 0, 'D', 'E', 'E', 'P'};
        for (int i = 0; i < 20; ++i)
            f.insert(f.end(), {'N', 'E', 'S', 'T', 0x7F, 0, 0, 0});
        return f;
    }();
    CBufferInputStream deep(file.data(), static_cast<int>(file.size()));
    IFFInput reader(&deep, form);
    int opened = 0;
    while (reader.BeginHunk(id) != -1)
        ++opened;
    EXPECT_EQ(opened, IFF::MAX_DEPTH);
}

TEST(IFF, LoadHunkTakesNoMoreThanTheFileHolds)
{
    // The hunk claims almost 2 GiB; three bytes follow.
    const char file[] = "FORMxxxxTYPEDATA\x7f\0\0\0abc";
    CBufferInputStream stream(file, 23);
    HunkID form, id;
    IFFInput in(&stream, form);
    EXPECT_EQ(in.BeginHunk(id), 0x7F000000);
    void* body = nullptr;
    int size = 0;
    EXPECT_EQ(in.LoadHunk(&body, &size), 3);
    EXPECT_EQ(size, 3);
    EXPECT_EQ(std::string(static_cast<char*>(body), 3), "abc");
    IFFInput::UnloadHunk(body);
    EXPECT_EQ(in.LoadHunk(&body, &size), 0); // nothing left
}

namespace {

// A chain of levels: each is a hunk whose body is only the header of a child
// that claims to end far past it, then the next level. The child's end used
// to win over its parent's, so the parent's end seeked back to the next
// level, which was walked once inside the child and once more after the
// parent: the walk doubled with every level.
std::vector<uchar> ChildrenPastTheirParents(int levels)
{
    std::vector<uchar> file = {'F', 'O', 'R', 'M', 0, 0, 0, 0, 'W', 'A', 'L', 'K'};
    for (int i = 0; i < levels; ++i) {
        file.insert(file.end(), {'P', 'A', 'A', 'A', 0, 0, 0, 8}); // the parent: 8 bytes of body
        file.insert(file.end(), {'P', 'A', 'A', 'A', 1, 0, 0, 0}); // the child: 16 MiB
    }
    uint length = static_cast<uint>(file.size() - 8);
    for (int i = 0; i < 4; ++i)
        file[4 + i] = static_cast<uchar>(length >> (8 * (3 - i)));
    return file;
}

// Opens every hunk it meets and walks into it, as a loader of nested hunks
// does; stops counting at `cap`.
void WalkAll(IFFInput& in, long& opened, long cap)
{
    HunkID id;
    while (opened < cap && in.BeginHunk(id) != -1) {
        ++opened;
        WalkAll(in, opened, cap);
        in.EndHunk(true);
    }
}

} // namespace

TEST(IFF, AChildEndsNoLaterThanItsParent)
{
    // 51 levels: 828 bytes.
    const std::vector<uchar> file = ChildrenPastTheirParents(51);
    ASSERT_EQ(file.size(), 828u);
    CBufferInputStream stream(file.data(), static_cast<int>(file.size()));
    HunkID form;
    IFFInput in(&stream, form);
    long opened = 0;
    WalkAll(in, opened, 1000000);
    EXPECT_EQ(opened, 2 * 51);

    // The child's length is cut to what its parent holds.
    CBufferInputStream again(file.data(), static_cast<int>(file.size()));
    IFFInput reader(&again, form);
    HunkID id;
    EXPECT_EQ(reader.BeginHunk(id), 8);
    EXPECT_EQ(reader.BeginHunk(id), 0);
    EXPECT_TRUE(reader.EndOfHunk());
    EXPECT_TRUE(reader.EndHunk(true));
    EXPECT_TRUE(reader.EndHunk(true));
    EXPECT_EQ(reader.GetCurrentPosition(), 12 + 16);
}
