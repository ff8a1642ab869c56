#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "net/qlr_packetserializeinputadapter.h"
#include "net/qlr_packetserializeoutputadapter.h"
#include "net_packet.h"

using namespace qlr;

namespace {

using Bytes = std::vector<unsigned char>;

Bytes FloatBytes(float f)
{
    unsigned char b[4];
    std::memcpy(b, &f, 4);
    return Bytes(b, b + 4);
}

Bytes Cat(std::initializer_list<Bytes> parts)
{
    Bytes all;
    for (const Bytes& p : parts)
        all.insert(all.end(), p.begin(), p.end());
    return all;
}

struct WireCase {
    const char* name;
    std::function<void(PacketSerializeOutputAdapter&)> write;
    Bytes bytes;
    std::function<void(PacketSerializeInputAdapter&)> check;
};

} // namespace

// Each entry's exact bytes, and the value read back from them.
TEST(PacketSerializer, EntriesHaveTheirWireBytesAndReadBack)
{
    const Matrix43 identity(true);
    const std::vector<WireCase> cases = {
        {"bool true", [](auto& w) { w.WriteBool(true); }, {1, 3, 1}, [](auto& r) { EXPECT_TRUE(r.ReadBool()); }},
        {"bool false", [](auto& w) { w.WriteBool(false); }, {1, 3, 0}, [](auto& r) { EXPECT_FALSE(r.ReadBool()); }},
        {"byte", [](auto& w) { w.WriteByte(char(-2)); }, {2, 0xFE}, [](auto& r) { EXPECT_EQ(r.ReadByte(), char(-2)); }},
        {"ubyte", [](auto& w) { w.WriteUByte(200); }, {3, 200}, [](auto& r) { EXPECT_EQ(r.ReadUByte(), 200); }},
        {"int16", [](auto& w) { w.WriteInt16(-2); }, {4, 0xFE, 0xFF}, [](auto& r) { EXPECT_EQ(r.ReadInt16(), -2); }},
        {"uint16", [](auto& w) { w.WriteUInt16(0x1234); }, {5, 0x34, 0x12},
         [](auto& r) { EXPECT_EQ(r.ReadUInt16(), 0x1234); }},
        {"int32", [](auto& w) { w.WriteInt32(-100000); }, {6, 0x60, 0x79, 0xFE, 0xFF},
         [](auto& r) { EXPECT_EQ(r.ReadInt32(), -100000); }},
        {"uint32", [](auto& w) { w.WriteUInt32(0xA1B2C3D4u); }, {7, 0xD4, 0xC3, 0xB2, 0xA1},
         [](auto& r) { EXPECT_EQ(r.ReadUInt32(), 0xA1B2C3D4u); }},
        {"float", [](auto& w) { w.WriteFloat(1.5f); }, Cat({{8}, FloatBytes(1.5f)}),
         [](auto& r) { EXPECT_EQ(r.ReadFloat(), 1.5f); }},
        {"object id", [](auto& w) { w.WriteObjectID(7); }, {16, 5, 7, 0},
         [](auto& r) { EXPECT_EQ(r.ReadObjectID(), 7); }},
        {"id", [](auto& w) { w.WriteID(9); }, {9}, [](auto& r) { r.ReadID(0); EXPECT_EQ(r.GetLength(), 1u); }},
        {"null string", [](auto& w) { w.WriteString(CStr(nullptr)); }, {9, 5, 0xFF, 0xFF},
         [](auto& r) {
             String s("x");
             EXPECT_FALSE(r.ReadString(s));
             EXPECT_FALSE(r.HasError());
             EXPECT_TRUE(s.IsEmpty());
         }},
        {"empty string", [](auto& w) { w.WriteString(CStr("")); }, {9, 5, 0, 0},
         [](auto& r) {
             String s("x");
             EXPECT_TRUE(r.ReadString(s));
             EXPECT_STREQ(s.cstr(), "");
         }},
        {"string", [](auto& w) { w.WriteString(CStr("ab")); }, {9, 5, 2, 0, 'a', 'b'},
         [](auto& r) {
             String s;
             EXPECT_TRUE(r.ReadString(s));
             EXPECT_STREQ(s.cstr(), "ab");
         }},
        // Quantised floats truncate toward zero and clamp to the range.
        {"float as byte 0.5", [](auto& w) { w.WriteFloatAsByte(0.5f, 0.0f, 1.0f); }, {127},
         [](auto& r) { EXPECT_FLOAT_EQ(r.ReadFloatAsByte(0.0f, 1.0f), 127.0f / 255.0f); }},
        {"float as byte above", [](auto& w) { w.WriteFloatAsByte(2.0f, 0.0f, 1.0f); }, {255},
         [](auto& r) { EXPECT_FLOAT_EQ(r.ReadFloatAsByte(0.0f, 1.0f), 1.0f); }},
        {"float as byte below", [](auto& w) { w.WriteFloatAsByte(-3.0f, -1.0f, 1.0f); }, {0},
         [](auto& r) { EXPECT_FLOAT_EQ(r.ReadFloatAsByte(-1.0f, 1.0f), -1.0f); }},
        {"float as short", [](auto& w) { w.WriteFloatAsShort(0.6f, 0.0f, 1.0f); }, {5, 0x99, 0x99},
         [](auto& r) { EXPECT_NEAR(r.ReadFloatAsShort(0.0f, 1.0f), 0.6f, 1e-4f); }},
        {"vector zero", [](auto& w) { w.WriteVector3(Vector3(0, 0, 0)); }, {10, 3, 0},
         [](auto& r) { EXPECT_EQ(r.ReadVector3(), Vector3(0, 0, 0)); }},
        {"vector down", [](auto& w) { w.WriteVector3(Vector3(0, -1, 0)); }, {10, 3, 0x52},
         [](auto& r) { EXPECT_EQ(r.ReadVector3(), Vector3(0, -1, 0)); }},
        {"vector unit xy", [](auto& w) { w.WriteVector3(Vector3(0.6f, 0.8f, 0)); }, {10, 3, 0x43, 5, 0x99, 0x99},
         [](auto& r) {
             Vector3 v = r.ReadVector3();
             EXPECT_NEAR(v.x, 0.6f, 1e-4f);
             EXPECT_NEAR(v.y, 0.8f, 1e-4f);
             EXPECT_EQ(v.z, 0.0f);
         }},
        {"vector unit xyz negative z", [](auto& w) { w.WriteVector3(Vector3(0.48f, 0.6f, -0.64f)); },
         {10, 3, 0x67, 5, 0xE0, 0x7A, 5, 0x99, 0x99},
         [](auto& r) {
             Vector3 v = r.ReadVector3();
             EXPECT_NEAR(v.x, 0.48f, 1e-4f);
             EXPECT_NEAR(v.y, 0.6f, 1e-4f);
             EXPECT_NEAR(v.z, -0.64f, 1e-3f);
         }},
        {"vector general", [](auto& w) { w.WriteVector3(Vector3(2, 0, -3)); },
         Cat({{10, 3, 0x25, 8}, FloatBytes(2), {8}, FloatBytes(-3)}),
         [](auto& r) { EXPECT_EQ(r.ReadVector3(), Vector3(2, 0, -3)); }},
        {"vector4", [](auto& w) { w.WriteVector4(Vector4(0, 2, 0, -1)); },
         Cat({{11, 3, 0x0A, 8}, FloatBytes(2), {8}, FloatBytes(-1)}),
         [](auto& r) {
             Vector4 v = r.ReadVector4();
             EXPECT_EQ(v.x, 0);
             EXPECT_EQ(v.y, 2);
             EXPECT_EQ(v.z, 0);
             EXPECT_EQ(v.w, -1);
         }},
        {"identity matrix43", [identity](auto& w) { w.WriteMatrix43(identity); }, {12, 3, 0xFF},
         [identity](auto& r) { EXPECT_EQ(r.ReadMatrix43(), identity); }},
        {"aab", [](auto& w) { w.WriteAAB(AAB(0, -1, 0, 4, 0, 0)); },
         Cat({{15, 3, 0x0A, 8}, FloatBytes(-1), {8}, FloatBytes(4)}),
         [](auto& r) {
             AAB b = r.ReadAAB();
             EXPECT_EQ(b.min, Vector3(0, -1, 0));
             EXPECT_EQ(b.max, Vector3(4, 0, 0));
         }},
    };
    for (const WireCase& c : cases) {
        SCOPED_TRACE(c.name);
        NetTestPacket packet(64);
        PacketSerializeOutputAdapter writer(packet.get(), nullptr);
        c.write(writer);
        ASSERT_FALSE(writer.HasError());
        EXPECT_EQ(packet.Bytes(writer.GetLength()), c.bytes);

        NetTestPacket exact(c.bytes);
        PacketSerializeInputAdapter reader(exact.get(), nullptr);
        c.check(reader);
        EXPECT_FALSE(reader.HasError());
        EXPECT_TRUE(reader.IsOnEnd());
    }
}

TEST(PacketSerializer, CompactMatricesAndQuaternionsRoundTrip)
{
    // A turn of 90 degrees about z with a translation: the rotation rows are
    // unit vectors and travel quantised.
    const Matrix43 turn(0, 1, 0, -1, 0, 0, 0, 0, 1, 5, 0, -2);
    Matrix44 m44;
    m44.SetIdentity();
    m44[1] = Vector4(0.5f, 2.0f, 3.0f, 4.0f);
    m44[3] = Vector4(7.0f, 0.0f, 0.0f, 1.0f);

    NetTestPacket packet(512);
    PacketSerializeOutputAdapter writer(packet.get(), nullptr);
    writer.WriteMatrix43(turn);
    writer.WriteMatrix44(m44);
    writer.WriteMatrix43AsQuaternionVector(turn);
    ASSERT_FALSE(writer.HasError());

    NetTestPacket exact(packet.Bytes(writer.GetLength()));
    PacketSerializeInputAdapter reader(exact.get(), nullptr);
    const Matrix43 back = reader.ReadMatrix43();
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 3; ++c)
            EXPECT_NEAR(back[r][c], turn[r][c], 1e-4f) << r << "," << c;
    const Matrix44 back44 = reader.ReadMatrix44();
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            EXPECT_EQ(back44[r][c], m44[r][c]) << r << "," << c;
    Vector3 translation;
    const Quaternion q = reader.ReadMatrix43AsQuaternionVector(translation);
    const Quaternion expected = Quaternion::FromMatrix(turn.GetMatrix33());
    EXPECT_NEAR(q.x, expected.x, 1e-4f);
    EXPECT_NEAR(q.y, expected.y, 1e-4f);
    EXPECT_NEAR(q.z, expected.z, 1e-4f);
    EXPECT_NEAR(q.w, expected.w, 1e-4f);
    EXPECT_EQ(translation, Vector3(5, 0, -2));
    EXPECT_FALSE(reader.HasError());
    EXPECT_TRUE(reader.IsOnEnd());
}

namespace {

void WriteSample(PacketSerializeOutputAdapter& w)
{
    w.WriteUByte(1);
    w.WriteUInt16(3);
    w.WriteObjectID(42);
    w.WriteString(CStr("hello"));
    w.WriteVector3(Vector3(0.6f, 0.8f, 0));
    w.WriteMatrix43(Matrix43(0, 1, 0, -1, 0, 0, 0, 0, 1, 5, 0, -2));
    w.WriteFloatAsByte(0.25f, 0, 1);
    w.WriteBool(true);
    w.WriteAAB(AAB(1, 2, 3, 4, 5, 6));
    w.WriteInt32(-7);
}

void ReadSample(PacketSerializeInputAdapter& r)
{
    String s;
    r.ReadUByte();
    r.ReadUInt16();
    r.ReadObjectID();
    r.ReadString(s);
    r.ReadVector3();
    r.ReadMatrix43();
    r.ReadFloatAsByte(0, 1);
    r.ReadBool();
    r.ReadAAB();
    r.ReadInt32();
}

} // namespace

// Every prefix of a valid packet, in a buffer of exactly that size (the
// address sanitizer sees any read past it), fails the reader.
TEST(PacketSerializer, EveryTruncationFailsTheReader)
{
    NetTestPacket packet(512);
    PacketSerializeOutputAdapter writer(packet.get(), nullptr);
    WriteSample(writer);
    ASSERT_FALSE(writer.HasError());
    const Bytes full = packet.Bytes(writer.GetLength());
    {
        NetTestPacket whole(full);
        PacketSerializeInputAdapter reader(whole.get(), nullptr);
        ReadSample(reader);
        EXPECT_FALSE(reader.HasError());
        EXPECT_TRUE(reader.IsOnEnd());
    }
    for (size_t cut = 0; cut < full.size(); ++cut) {
        NetTestPacket part(Bytes(full.begin(), full.begin() + cut));
        PacketSerializeInputAdapter reader(part.get(), nullptr);
        ReadSample(reader);
        EXPECT_TRUE(reader.HasError()) << "cut at " << cut;
        EXPECT_LE(reader.GetLength(), cut);
    }
}

TEST(PacketSerializer, WrongTagFailsAndTheFailureSticks)
{
    NetTestPacket packet(Bytes{5, 1, 0, 3, 9});
    PacketSerializeInputAdapter reader(packet.get(), nullptr);
    EXPECT_EQ(reader.ReadInt32(), 0); // a UInt16 entry stands there
    EXPECT_TRUE(reader.HasError());
    EXPECT_EQ(reader.ReadUByte(), 0); // nothing is read any more
    EXPECT_TRUE(reader.HasError());
}

TEST(PacketSerializer, StringLengthBeyondThePacketFails)
{
    NetTestPacket packet(Bytes{9, 5, 0x00, 0x40, 'a', 'b'});
    PacketSerializeInputAdapter reader(packet.get(), nullptr);
    String s;
    EXPECT_FALSE(reader.ReadString(s));
    EXPECT_TRUE(reader.HasError());
}

// Each read gives a text of its own, however long: no shared buffer is
// overwritten by the next read.
TEST(PacketSerializer, StringsAreCopiesOfTheirOwn)
{
    const std::string longText(20000, 'q');
    NetTestPacket packet(longText.size() + 64);
    PacketSerializeOutputAdapter writer(packet.get(), nullptr);
    writer.WriteString(CStr(longText.c_str()));
    writer.WriteString(CStr("second"));
    ASSERT_FALSE(writer.HasError());
    PacketSerializeInputAdapter reader(packet.get(), nullptr);
    String first, second;
    ASSERT_TRUE(reader.ReadString(first));
    ASSERT_TRUE(reader.ReadString(second));
    EXPECT_EQ(std::string(first.cstr()), longText);
    EXPECT_STREQ(second.cstr(), "second");
}

// A string read in place: its bytes and length in the packet, or null for
// the null text; a broken entry fails the reader and gives nothing.
TEST(PacketSerializer, StringViewsLieInThePacket)
{
    struct Case {
        const char* name;
        Bytes bytes;
        bool answer;
        const char* text; // null: no text
        unsigned length;
        bool error;
    };
    const Case cases[] = {
        {"text", {9, 5, 3, 0, 'a', 0, 'b'}, true, "a\0b", 3, false},
        {"empty", {9, 5, 0, 0}, true, "", 0, false},
        {"null", {9, 5, 0xFF, 0xFF}, false, nullptr, 0, false},
        {"length past the end", {9, 5, 4, 0, 'a', 'b'}, false, nullptr, 0, true},
        {"length without its tag", {9, 2, 1, 'a'}, false, nullptr, 0, true},
        {"another entry", {3, 7}, false, nullptr, 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        NetTestPacket packet(c.bytes);
        PacketSerializeInputAdapter reader(packet.get(), nullptr);
        const char* text = "stale";
        unsigned length = 99;
        EXPECT_EQ(reader.ReadStringView(text, length), c.answer);
        EXPECT_EQ(reader.HasError(), c.error);
        EXPECT_EQ(length, c.length);
        if (!c.text) {
            EXPECT_EQ(text, nullptr);
            continue;
        }
        ASSERT_NE(text, nullptr);
        // The view points into the packet's own bytes.
        EXPECT_EQ(reinterpret_cast<const unsigned char*>(text), packet.get()->data + 4);
        EXPECT_EQ(std::string(text, length), std::string(c.text, c.length));
    }
}

TEST(PacketSerializer, WriterRefusesWritesPastThePacket)
{
    NetTestPacket packet(6);
    PacketSerializeOutputAdapter writer(packet.get(), nullptr);
    writer.WriteInt32(1);
    EXPECT_FALSE(writer.HasError());
    writer.WriteUInt16(2); // 3 bytes, 1 left
    EXPECT_TRUE(writer.HasError());
    EXPECT_EQ(writer.GetLength(), 5u);
    EXPECT_EQ(packet.get()->data[5], 0xCD);
    writer.WriteID(3); // fits, but the writer has failed
    EXPECT_EQ(writer.GetLength(), 5u);
}

TEST(PacketSerializer, SkipStopsAtTheEnd)
{
    NetTestPacket packet(Bytes{1, 2, 3, 4});
    PacketSerializeInputAdapter reader(packet.get(), nullptr);
    reader.Skip(3);
    EXPECT_FALSE(reader.IsOnEnd());
    reader.Skip(10);
    EXPECT_EQ(reader.GetLength(), 4u);
    EXPECT_TRUE(reader.IsOnEnd());
}
