#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "common/qlr_memorybuffer.h"

using namespace qlr;

TEST(MemoryBuffer, GrowthRule)
{
    std::vector<unsigned char> bytes(5000, 0xAB);
    MemoryBuffer a;
    EXPECT_EQ(a.GetLength(), 1024u);
    a.Write(bytes.data(), 1025);
    EXPECT_EQ(a.GetLength(), 2048u); // twice the old capacity
    EXPECT_EQ(a.GetSize(), 1025u);
    EXPECT_EQ(a.Tell(), 1025u);

    MemoryBuffer b;
    b.Write(bytes.data(), 5000);
    EXPECT_EQ(b.GetLength(), 5000u); // the needed total beats doubling

    b.Grow(100);
    EXPECT_EQ(b.GetLength(), 5000u);
    b.Grow(6000);
    EXPECT_EQ(b.GetLength(), 10000u);
    EXPECT_EQ(b.GetSize(), 5000u);
}

TEST(MemoryBuffer, ReadSeekAndEof)
{
    MemoryBuffer m(16);
    const char text[] = "0123456789";
    m.Write(text, 10);
    char out[16] = {};
    EXPECT_EQ(m.Read(out, 4), 0); // at the end
    EXPECT_TRUE(m.Eof());
    m.Seek(6);
    EXPECT_FALSE(m.Eof());
    EXPECT_EQ(m.Read(out, 10), 4);
    EXPECT_EQ(std::string(out, 4), "6789");
    m.Seek(1000);
    EXPECT_EQ(m.Tell(), 10u);
    EXPECT_TRUE(m.Eof());

    // Overwriting in the middle keeps the size.
    m.Seek(2);
    m.Write("ab", 2);
    EXPECT_EQ(m.GetSize(), 10u);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(m.GetData()), 10), "01ab456789");
}

TEST(MemoryBuffer, AppendMakesRoomForTheWholeSize)
{
    MemoryBuffer m(8);
    m.Write("abcdefgh", 8);
    m.Seek(0);
    // Room is made for the size plus n, not only the position plus n, so the
    // size never passes the capacity.
    unsigned char* p = m.Append(4);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p, m.GetData());
    EXPECT_EQ(m.GetSize(), 12u);
    EXPECT_GE(m.GetLength(), m.GetSize());
    EXPECT_EQ(m.Tell(), 0u);
}

TEST(MemoryBuffer, Reallocate)
{
    MemoryBuffer m;
    m.Write("xyz", 3);
    m.Reallocate(77);
    EXPECT_EQ(m.GetLength(), 77u);
    EXPECT_EQ(m.GetSize(), 0u);
    EXPECT_EQ(m.Tell(), 0u);
}

TEST(MemoryBuffer, TakeRoomMovesAndGrowsAsWriteDoes)
{
    // Room taken in place behaves as a write of the same bytes: the
    // position and size move past it, the storage grows by the same rule,
    // and room in the middle leaves the size alone.
    MemoryBuffer m(8);
    unsigned char* p = m.TakeRoom(5);
    ASSERT_EQ(p, m.GetData());
    std::memcpy(p, "abcde", 5);
    EXPECT_EQ(m.Tell(), 5u);
    EXPECT_EQ(m.GetSize(), 5u);
    EXPECT_EQ(m.GetLength(), 8u);

    p = m.TakeRoom(5); // past the capacity: doubled
    ASSERT_NE(p, nullptr);
    std::memcpy(p, "fghij", 5);
    EXPECT_EQ(m.GetLength(), 16u);
    EXPECT_EQ(m.GetSize(), 10u);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(m.GetData()), 10), "abcdefghij");

    m.Seek(2);
    p = m.TakeRoom(3);
    ASSERT_EQ(p, m.GetData() + 2);
    std::memcpy(p, "XYZ", 3);
    EXPECT_EQ(m.Tell(), 5u);
    EXPECT_EQ(m.GetSize(), 10u);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(m.GetData()), 10), "abXYZfghij");

    // A request the 32-bit position cannot hold is refused with nothing moved.
    EXPECT_EQ(m.TakeRoom(0xFFFFFFFFu), nullptr);
    EXPECT_EQ(m.Tell(), 5u);
    EXPECT_EQ(m.GetSize(), 10u);
}
