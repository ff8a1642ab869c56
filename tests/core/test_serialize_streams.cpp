// The serialiser takes values straight from (and puts them straight into)
// streams whose bytes lie in memory, and goes through the stream's calls
// otherwise. Both ways must give the same bytes, the same values and the
// same errors: a large record of every kind of value is checked against a
// golden dump, written through every kind of stream, and read back through
// every kind, also where the stream runs short in the middle of a value.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "common/qlr_memorybuffer.h"
#include "common/qlr_staticbuffer.h"
#include "common/qlr_stream.h"
#include "core/qlr_serialize.h"
#include "core/qlr_serializereadrun.h"
#include "core/qlr_serializerun.h"
#include "support/hex_bytes.h"

using namespace qlr;

namespace {

constexpr uint MIXED = MakeTypeCode('M', 'I', 'X', 'D');
constexpr uint NODE = MakeTypeCode('N', 'O', 'D', 'E');
constexpr uint LEAF = MakeTypeCode('L', 'E', 'A', 'F');
constexpr int kNodes = 48;

// An output stream that is not a memory stream: every byte goes through
// Write, as into a file.
class VectorOutputStream : public COutputStream {
public:
    std::vector<uchar> bytes;
    bool IsOpen() const override { return true; }
    int Seek(int position) override
    {
        m_iPosition = position < 0 ? 0 : static_cast<size_t>(position);
        if (m_iPosition > bytes.size())
            m_iPosition = bytes.size();
        return position;
    }
    int GetCurrentPosition() override { return static_cast<int>(m_iPosition); }
    void Close() override {}
    int Write(const void* data, int count) override
    {
        if (count <= 0)
            return 0;
        const auto* p = static_cast<const uchar*>(data);
        for (int i = 0; i < count; ++i, ++m_iPosition) {
            if (m_iPosition < bytes.size())
                bytes[m_iPosition] = p[i];
            else
                bytes.push_back(p[i]);
        }
        return count;
    }

private:
    size_t m_iPosition = 0;
};

// An input stream that is not a memory stream: the adapter must use Read.
class PlainInputStream : public CInputStream {
public:
    explicit PlainInputStream(const std::vector<uchar>& bytes) : m_Bytes(bytes) {}
    bool IsOpen() const override { return true; }
    int Seek(int position) override
    {
        m_iPosition = position < 0 ? 0 : position;
        if (m_iPosition > Length())
            m_iPosition = Length();
        return position;
    }
    int GetCurrentPosition() override { return m_iPosition; }
    void Close() override {}
    int Read(void* buffer, int count) override
    {
        int n = count < Length() - m_iPosition ? count : Length() - m_iPosition;
        if (n <= 0)
            return 0;
        std::memcpy(buffer, m_Bytes.data() + m_iPosition, static_cast<size_t>(n));
        m_iPosition += n;
        return n;
    }
    int GetSize() override { return Length() - m_iPosition; }

private:
    int Length() const { return static_cast<int>(m_Bytes.size()); }
    const std::vector<uchar>& m_Bytes;
    int m_iPosition = 0;
};

struct Node {
    int index = 0;
    Node* next = nullptr;
    Node* leaf = nullptr;
};

struct Floats {
    float f[16];
};

Floats Sequence(int seed)
{
    Floats v{};
    for (int i = 0; i < 16; ++i)
        v.f[i] = static_cast<float>(seed * 16 + i) * 0.125f - 3.0f;
    return v;
}

// Every kind of value, before the first object and inside objects, nested
// objects, references forward, backward, to nothing and to an object never
// stored, pooled and unpooled strings.
void WriteMixed(SerializeOutputAdapter& out, StaticBuffer* pool)
{
    out.SetStaticBuffer(pool);
    out.SetDescription("mixed record");
    std::vector<Node> nodes(kNodes);
    std::vector<Node> leaves(kNodes);
    for (int i = 0; i < kNodes; ++i) {
        nodes[static_cast<size_t>(i)].index = i;
        nodes[static_cast<size_t>(i)].next = i % 5 == 4 ? nullptr : &nodes[static_cast<size_t>((i * 7 + 3) % kNodes)];
        nodes[static_cast<size_t>(i)].leaf = i % 3 == 0 ? &leaves[static_cast<size_t>(i)] : nullptr;
    }
    Node never;

    out.WriteUInt32(0xDEADBEEFu);
    out.WriteInt32(-123456);
    out.WriteIdentifier(77);
    out.WriteBool(true);
    out.WriteBool(false);
    out.WriteInt8(-5);
    out.WriteUInt8(250);
    out.WriteInt16(-30000);
    out.WriteUInt16(65000);
    out.WriteFloat(-0.0f);
    out.WriteDouble(3.0e-300);
    const Floats v = Sequence(1);
    out.WriteVector2(reinterpret_cast<const float(&)[2]>(v.f));
    out.WriteVector3(reinterpret_cast<const float(&)[3]>(v.f));
    out.WriteVector4(reinterpret_cast<const float(&)[4]>(v.f));
    out.WriteMatrix33(reinterpret_cast<const float(&)[9]>(v.f));
    out.WriteMatrix43(reinterpret_cast<const float(&)[12]>(v.f));
    out.WriteMatrix44(v);
    out.WriteAAB(reinterpret_cast<const float(&)[6]>(v.f));
    out.WriteString(CStr(pool->AddString("pooled text")));
    out.WriteString(CStr("loose text"));
    out.WriteString(CStr());
    out.WriteString(CStr(""));
    out.WriteDString(BaseString<CStrTraits>("owned"));
    out.WriteUnicodeString(u"wide \u00E9");
    out.WriteUnicodeString(nullptr);
    out.WritePointer(&never);
    out.WritePointer(nullptr);
    out.WriteValidator(0xA5);
    const uchar raw[7] = {1, 2, 3, 4, 5, 6, 7};
    out.WriteData(raw, sizeof raw);

    const char* nodeName = pool->AddString("Node");
    for (int i = 0; i < kNodes; ++i) {
        const Node& n = nodes[static_cast<size_t>(i)];
        out.BeginObject(NODE, nodeName, &n);
        out.WriteInt32(n.index);
        out.WriteReference(NODE, n.next);
        out.WriteReference(LEAF, n.leaf);
        if (i == 7)
            out.WriteReference(NODE, &never);
        const Floats f = Sequence(i);
        out.WriteFloat(f.f[0]);
        out.WriteVector3(reinterpret_cast<const float(&)[3]>(f.f));
        out.WriteMatrix43(reinterpret_cast<const float(&)[12]>(f.f));
        if (n.leaf) {
            // The leaf lies inside the node's data; the node's reader passes
            // over it.
            out.BeginObject(LEAF, i % 2 ? "Leaf" : nullptr, n.leaf);
            out.WriteUInt16(static_cast<ushort>(i * 1000));
            out.WriteString(CStr(std::string(static_cast<size_t>(i), 'x').c_str()));
            out.EndObject();
        }
        out.WriteBool(i % 2 == 0);
        out.WriteDouble(static_cast<double>(i) / 3.0);
        out.WriteString(CStr(i % 4 ? nodeName : "node"));
        out.WriteUInt8(static_cast<uchar>(i));
        out.EndObject();
    }
}

std::vector<uchar> WriteToMemory(StaticBuffer* pool, uint capacity)
{
    MemoryBuffer buffer(capacity);
    CMemoryOutputStream stream(&buffer);
    SerializeOutputAdapter out(MIXED, 2, 7, &stream);
    WriteMixed(out, pool);
    EXPECT_TRUE(out.Close());
    return std::vector<uchar>(buffer.GetData(), buffer.GetData() + buffer.GetSize());
}

// What a reader saw: every value as text, in order, with the error flag.
class MixedReader : public SerializeInputAdapter {
public:
    MixedReader(CInputStream* stream, StaticBuffer* pool) : SerializeInputAdapter(MIXED, 2, 7, stream, pool) {}

    std::ostringstream log;

    void* CreateObject(uint address, uint type, const char*) override
    {
        m_Made.push_back(std::make_unique<Node>());
        m_Made.back()->index = static_cast<int>(address) * 16 + static_cast<int>(type & 0xF);
        return m_Made.back().get();
    }

    void RestoreObject(void* object, uint type, const char* className) override
    {
        log << "obj " << TypeCodeText(type) << ' ' << (className ? className : "-") << ' ' << Id(object) << '\n';
        if (type == LEAF) {
            log << ReadUInt16() << ' ' << Text(ReadString()) << '\n';
            return;
        }
        log << ReadInt32() << ' ' << Id(ReadReference(NODE)) << ' ' << Id(ReadReference(LEAF)) << ' ';
        if (m_iNodes++ == 7)
            log << Id(ReadReference(NODE)) << ' ';
        log << ReadFloat() << ' ';
        Floats f{};
        ReadVector3(f);
        LogFloats(f, 3);
        ReadMatrix43(f);
        LogFloats(f, 12);
        log << ReadBool() << ' ' << ReadDouble() << ' ' << Text(ReadString()) << ' ' << int(ReadUInt8()) << '\n';
    }

    void ReadLeading()
    {
        log << ReadUInt32() << ' ' << ReadInt32() << ' ' << ReadIdentifier() << ' ' << ReadBool() << ' ' << ReadBool()
            << ' ' << int(ReadInt8()) << ' ' << int(ReadUInt8()) << ' ' << ReadInt16() << ' ' << ReadUInt16() << ' '
            << ReadFloat() << ' ' << ReadDouble() << '\n';
        Floats f{};
        ReadVector2(f);
        LogFloats(f, 2);
        ReadVector3(f);
        LogFloats(f, 3);
        ReadVector4(f);
        LogFloats(f, 4);
        ReadMatrix33(f);
        LogFloats(f, 9);
        ReadMatrix43(f);
        LogFloats(f, 12);
        ReadMatrix44(f);
        LogFloats(f, 16);
        ReadAAB(f);
        LogFloats(f, 6);
        log << Text(ReadString()) << '|' << Text(ReadString()) << '|' << Text(ReadString()) << '|'
            << Text(ReadString()) << '|' << Text(ReadString()) << '\n';
        const wchar* wide = ReadUnicodeString();
        log << (wide ? std::u16string(wide).size() : 999) << ' ' << (ReadUnicodeString() == nullptr) << ' ';
        log << ReadPointer() << ' ' << ReadPointer() << ' ' << int(ReadValidator()) << ' ';
        uchar raw[7] = {};
        ReadData(raw, sizeof raw);
        for (uchar b : raw)
            log << int(b);
        log << '\n';
    }

    // One value of each kind in turn, each with the position after it and
    // the error flag: the short-read behaviour of every reader.
    void ReadEachKindAt(CInputStream& stream)
    {
        Floats f{};
        for (int kind = 0; kind < 16; ++kind) {
            switch (kind) {
            case 0: log << ReadUInt32(); break;
            case 1: log << ReadBool(); break;
            case 2: log << int(ReadUInt8()); break;
            case 3: log << ReadUInt16(); break;
            case 4: log << ReadFloat(); break;
            case 5: log << ReadDouble(); break;
            case 6: ReadVector3(f); LogFloats(f, 3); break;
            case 7: ReadMatrix44(f); LogFloats(f, 16); break;
            case 8: log << ReadPointer(); break;
            case 9: log << Text(ReadString()); break;
            case 10: log << (ReadUnicodeString() != nullptr); break;
            case 11: log << Id(ReadReference(0)); break;
            case 12: log << int(ReadValidator()); break;
            case 13: log << int(ReadInt8()); break;
            case 14: log << ReadInt16(); break;
            default: log << ReadInt32(); break;
            }
            log << '@' << stream.GetCurrentPosition() << (HasReadError() ? "!" : "") << ' ';
        }
        log << '\n';
    }

private:
    std::string Id(const void* object) const
    {
        if (!object)
            return "null";
        return std::to_string(static_cast<const Node*>(object)->index);
    }
    static std::string Text(const char* text) { return text ? "'" + std::string(text) + "'" : "null"; }
    void LogFloats(const Floats& f, int n)
    {
        for (int i = 0; i < n; ++i)
            log << f.f[i] << ',';
        log << ' ';
    }

    std::vector<std::unique_ptr<Node>> m_Made;
    int m_iNodes = 0;
};

// Reads the whole record; the log and the error flag.
std::string ReadAll(CInputStream& stream, StaticBuffer* pool)
{
    MixedReader in(&stream, pool);
    if (!in.IsValid())
        return "invalid";
    in.ReadLeading();
    in.CreateAllObjects();
    in.RestoreAllObjects();
    in.log << (in.HasReadError() ? "error" : "ok");
    return in.log.str();
}

class SerializeStreams : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The reader makes the objects itself; the names only need to be known.
        SerializeFactory::Register("Node", [](uint, const char*) -> void* { return nullptr; });
        SerializeFactory::Register("Leaf", [](uint, const char*) -> void* { return nullptr; });
    }
    void TearDown() override { SerializeFactory::Clear(); }

    IStaticBuffer m_WritePool{1 << 16, false};
    IStaticBuffer m_ReadPool{1 << 16, false};
};

TEST_F(SerializeStreams, MixedRecordMatchesGoldenBytesThroughEveryStream)
{
    const std::vector<uchar> bytes = WriteToMemory(&m_WritePool, 1 << 16);
    const std::string golden = std::string(QLR_TEST_DATA_DIR) + "/files/save_mixed.hex";
    if (std::getenv("QLR_UPDATE_GOLDEN"))
        hexbytes::Save(golden, bytes, "A record of every kind of value, with nested objects and references");
    EXPECT_EQ(bytes, hexbytes::Load(golden));

    // A buffer that must grow on nearly every value, and a stream that is
    // no memory stream at all, give the same bytes.
    EXPECT_EQ(WriteToMemory(&m_WritePool, 1), bytes);
    VectorOutputStream plain;
    {
        SerializeOutputAdapter out(MIXED, 2, 7, &plain);
        WriteMixed(out, &m_WritePool);
        EXPECT_TRUE(out.Close());
    }
    EXPECT_EQ(plain.bytes, bytes);
}

// A run of floats gives the bytes of as many single floats, whatever its
// length against the writer's runs and whether the buffer grows on the way;
// the values read back one by one.
TEST_F(SerializeStreams, ARunOfFloatsHasTheBytesOfSingleFloats)
{
    for (uint count : {0u, 1u, 63u, 64u, 65u, 150u}) {
        std::vector<float> values(count);
        for (uint i = 0; i < count; ++i)
            values[i] = i % 7 == 3 ? -0.0f : static_cast<float>(i) * 1.5f - 40.0f;
        auto write = [&](COutputStream* stream, bool run) {
            SerializeOutputAdapter out(MIXED, 2, 7, stream);
            out.WriteUInt8(1);
            if (run)
                out.WriteFloats(values.data(), count);
            else
                for (float v : values)
                    out.WriteFloat(v);
            out.WriteUInt8(2);
            EXPECT_TRUE(out.Close());
        };
        MemoryBuffer single(1 << 12);
        CMemoryOutputStream singleStream(&single);
        write(&singleStream, false);
        const std::vector<uchar> expected(single.GetData(), single.GetData() + single.GetSize());

        MemoryBuffer growing(1);
        CMemoryOutputStream growingStream(&growing);
        write(&growingStream, true);
        EXPECT_EQ(std::vector<uchar>(growing.GetData(), growing.GetData() + growing.GetSize()), expected)
            << count;
        VectorOutputStream plain;
        write(&plain, true);
        EXPECT_EQ(plain.bytes, expected) << count;

        CBufferInputStream stream(expected.data(), static_cast<int>(expected.size()));
        MixedReader in(&stream, &m_ReadPool);
        ASSERT_TRUE(in.IsValid());
        EXPECT_EQ(in.ReadUInt8(), 1);
        for (uint i = 0; i < count; ++i) {
            const float got = in.ReadFloat();
            EXPECT_EQ(std::memcmp(&values[i], &got, 4), 0) << i;
        }
        EXPECT_EQ(in.ReadUInt8(), 2);
        EXPECT_FALSE(in.HasReadError());
    }
}

// A run of values gathered on the stack gives the bytes of the single
// writes, whether it holds them all or must send what it holds on the way
// (the smallest run holds one word), into a buffer that grows on every
// write, a roomy one and a stream that is no memory stream.
TEST_F(SerializeStreams, ARunOfValuesHasTheBytesOfSingleWrites)
{
    auto values = [](auto& w) {
        w.Bool(true);
        w.UInt32(0xA1B2C3D4u);
        w.Bool(false);
        w.Float(-0.0f);
        w.UInt8(255);
        w.UInt16(0x1234);
        w.Int32(-2);
        w.Float(1.5f);
        w.UInt8(0);
        w.UInt32(7);
    };
    struct Single {
        SerializeOutputAdapter& out;
        void Bool(bool v) { out.WriteBool(v); }
        void UInt8(uchar v) { out.WriteUInt8(v); }
        void UInt16(ushort v) { out.WriteUInt16(v); }
        void Int32(int v) { out.WriteInt32(v); }
        void UInt32(uint v) { out.WriteUInt32(v); }
        void Float(float v) { out.WriteFloat(v); }
    };
    auto write = [&](COutputStream* stream, int capacity) {
        SerializeOutputAdapter out(MIXED, 2, 7, stream);
        out.WriteUInt8(1);
        if (capacity == 0) {
            Single single{out};
            values(single);
        } else if (capacity == 9) {
            SerializeRun<9> run(out);
            values(run);
        } else if (capacity == 16) {
            SerializeRun<16> run(out);
            values(run);
        } else {
            SerializeRun<64> run(out);
            values(run);
            run.Flush();
            values(run);
        }
        out.WriteUInt8(2);
        EXPECT_TRUE(out.Close());
    };
    auto bytesOf = [&](int capacity, uint room) {
        MemoryBuffer buffer(room);
        CMemoryOutputStream stream(&buffer);
        write(&stream, capacity);
        return std::vector<uchar>(buffer.GetData(), buffer.GetData() + buffer.GetSize());
    };
    const std::vector<uchar> single = bytesOf(0, 1 << 12);
    for (int capacity : {9, 16}) {
        EXPECT_EQ(bytesOf(capacity, 1), single) << capacity;
        EXPECT_EQ(bytesOf(capacity, 1 << 12), single) << capacity;
        VectorOutputStream plain;
        write(&plain, capacity);
        EXPECT_EQ(plain.bytes, single) << capacity;
    }
    // The roomy run, flushed halfway and then left to its scope, writes
    // the values twice, as twice the single writes do.
    {
        MemoryBuffer buffer(1 << 12);
        CMemoryOutputStream stream(&buffer);
        SerializeOutputAdapter out(MIXED, 2, 7, &stream);
        out.WriteUInt8(1);
        Single twice{out};
        values(twice);
        values(twice);
        out.WriteUInt8(2);
        EXPECT_TRUE(out.Close());
        const std::vector<uchar> expected(buffer.GetData(), buffer.GetData() + buffer.GetSize());
        EXPECT_EQ(bytesOf(64, 1), expected);
    }
    // A value written past the run after a flush, then more of the run:
    // the run starts again after that value, not where it stopped.
    {
        auto interleaved = [&](bool run, uint room) {
            MemoryBuffer buffer(room);
            CMemoryOutputStream stream(&buffer);
            SerializeOutputAdapter out(MIXED, 2, 7, &stream);
            if (run) {
                SerializeRun<64> values(out);
                values.UInt32(0xA1B2C3D4u);
                values.Flush();
                out.WriteUInt8(5);
                values.Float(2.5f);
                values.Bool(true);
            } else {
                out.WriteUInt32(0xA1B2C3D4u);
                out.WriteUInt8(5);
                out.WriteFloat(2.5f);
                out.WriteBool(true);
            }
            EXPECT_TRUE(out.Close());
            return std::vector<uchar>(buffer.GetData(), buffer.GetData() + buffer.GetSize());
        };
        for (uint room : {1u, 1u << 12})
            EXPECT_EQ(interleaved(true, room), interleaved(false, room)) << room;
    }
    // Matrices in a run: the second one no longer fits and sends the first.
    {
        const Floats first = Sequence(2);
        Floats second = Sequence(3);
        second.f[5] = -0.0f;
        auto matrices = [&](bool run) {
            MemoryBuffer buffer(1);
            CMemoryOutputStream stream(&buffer);
            SerializeOutputAdapter out(MIXED, 2, 7, &stream);
            if (run) {
                SerializeRun<64> values(out);
                values.Bool(true);
                values.Matrix43(first);
                values.Matrix43(second);
                values.UInt8(9);
            } else {
                out.WriteBool(true);
                out.WriteMatrix43(first);
                out.WriteMatrix43(second);
                out.WriteUInt8(9);
            }
            EXPECT_TRUE(out.Close());
            return std::vector<uchar>(buffer.GetData(), buffer.GetData() + buffer.GetSize());
        };
        EXPECT_EQ(matrices(true), matrices(false));
    }
}

// Raw data of every short length (copied in place in pieces that overlap)
// and just past them give the same bytes into a memory buffer, growing or
// roomy, as through a stream's calls.
TEST_F(SerializeStreams, RawDataOfEveryShortLengthKeepsItsBytes)
{
    uchar raw[80];
    for (uint i = 0; i < sizeof raw; ++i)
        raw[i] = static_cast<uchar>(i * 37 + 11);
    for (uint size = 0; size <= 70; ++size) {
        auto write = [&](COutputStream* stream) {
            SerializeOutputAdapter out(MIXED, 2, 7, stream);
            out.WriteUInt8(1);
            out.WriteData(raw, size);
            out.WriteUInt8(2);
            EXPECT_TRUE(out.Close());
        };
        VectorOutputStream plain;
        write(&plain);
        for (uint room : {1u, 1u << 12}) {
            MemoryBuffer buffer(room);
            CMemoryOutputStream stream(&buffer);
            write(&stream);
            EXPECT_EQ(std::vector<uchar>(buffer.GetData(), buffer.GetData() + buffer.GetSize()), plain.bytes)
                << size << " " << room;
        }
    }
}

TEST_F(SerializeStreams, EveryStreamReadsTheSameValues)
{
    const std::vector<uchar> bytes = WriteToMemory(&m_WritePool, 1 << 16);

    PlainInputStream plain(bytes);
    const std::string expected = ReadAll(plain, &m_ReadPool);
    ASSERT_NE(expected, "invalid");
    EXPECT_EQ(expected.substr(expected.size() - 2), "ok");
    EXPECT_NE(expected.find("'pooled text'|'loose text'|null|''|'owned'"), std::string::npos) << expected;

    CBufferInputStream block(bytes.data(), static_cast<int>(bytes.size()));
    EXPECT_EQ(ReadAll(block, &m_ReadPool), expected);

    MemoryBuffer buffer;
    buffer.Write(bytes.data(), static_cast<uint>(bytes.size()));
    buffer.Seek(0);
    CMemoryInputStream memory(&buffer);
    EXPECT_EQ(ReadAll(memory, &m_ReadPool), expected);
}

TEST_F(SerializeStreams, ShortReadsAgreeAtEveryCut)
{
    const std::vector<uchar> bytes = WriteToMemory(&m_WritePool, 1 << 16);
    const int size = static_cast<int>(bytes.size());
    // Starting at each of the last bytes, every kind of value runs into the
    // end at some point of its bytes.
    for (int from = size - 90; from <= size; ++from) {
        std::string seen[3];
        PlainInputStream plain(bytes);
        CBufferInputStream block(bytes.data(), size);
        MemoryBuffer buffer;
        buffer.Write(bytes.data(), static_cast<uint>(size));
        buffer.Seek(0);
        CMemoryInputStream memory(&buffer);
        CInputStream* streams[3] = {&plain, &block, &memory};
        for (int s = 0; s < 3; ++s) {
            MixedReader in(streams[s], &m_ReadPool);
            ASSERT_TRUE(in.IsValid());
            in.Seek(from - static_cast<int>(SerializeAdapter::HEADER_SIZE));
            in.ReadEachKindAt(*streams[s]);
            seen[s] = in.log.str();
        }
        EXPECT_EQ(seen[1], seen[0]) << "from " << from;
        EXPECT_EQ(seen[2], seen[0]) << "from " << from;
    }
}

// A record of values of a fixed size, with a text among them and a nested
// object wherever the writer puts it, read by single reads and by one run:
// both must see the same values, errors and positions, also where the
// record is short (the reader runs into the next object's data, the tables
// and the end of the stream) and where nested data lie between values.
constexpr uint RUNS = MakeTypeCode('R', 'U', 'N', 'S');
constexpr int kRunItems = 13;

void WriteRunItem(SerializeOutputAdapter& out, int item, const Node* target, const Node* never)
{
    const Floats f = Sequence(item);
    switch (item) {
    case 0: out.WriteUInt32(0xDEADBEEFu); break;
    case 1: out.WriteBool(true); break;
    case 2: out.WriteUInt8(250); break;
    case 3: out.WriteUInt16(65000); break;
    case 4: out.WriteInt32(-123456); break;
    case 5: out.WriteFloat(-2.5f); break;
    case 6: out.WriteString(CStr("between runs")); break;
    case 7: out.WriteMatrix43(reinterpret_cast<const float(&)[12]>(f.f)); break;
    case 8: out.WriteReference(NODE, target); break;
    case 9: out.WriteReference(NODE, nullptr); break;
    case 10: out.WriteReference(NODE, never); break;
    case 11: out.WriteUInt32(7); break;
    default: out.WriteBool(false); break;
    }
}

// Single reads with the run's names.
struct SingleReads {
    SerializeInputAdapter& in;
    bool Bool() { return in.ReadBool(); }
    uchar UInt8() { return in.ReadUInt8(); }
    ushort UInt16() { return in.ReadUInt16(); }
    int Int32() { return in.ReadInt32(); }
    uint UInt32() { return in.ReadUInt32(); }
    float Float() { return in.ReadFloat(); }
    template <class M> void Matrix43(M& m) { in.ReadMatrix43(m); }
    void* Reference(uint type) { return in.ReadReference(type); }
    SerializeInputAdapter& Flushed() { return in; }
};

class RunReader : public SerializeInputAdapter {
public:
    RunReader(CInputStream* stream, StaticBuffer* pool, bool run)
        : SerializeInputAdapter(RUNS, 1, 0, stream, pool), m_pStream(stream), m_bRun(run)
    {
    }
    std::ostringstream log;

    void* CreateObject(uint address, uint, const char*) override
    {
        m_Made.push_back(std::make_unique<Node>());
        m_Made.back()->index = static_cast<int>(address);
        return m_Made.back().get();
    }
    void RestoreObject(void*, uint type, const char*) override
    {
        if (type == LEAF) {
            log << "leaf " << ReadUInt16() << '\n';
            return;
        }
        // The second object reads on past its own data, the tables and the
        // stream's end.
        const int items = m_iObjects++ == 0 ? kRunItems : 4 * kRunItems;
        if (m_bRun) {
            SerializeReadRun run(*this);
            for (int i = 0; i < items; ++i)
                ReadItem(run, i % kRunItems);
        } else {
            SingleReads single{*this};
            for (int i = 0; i < items; ++i)
                ReadItem(single, i % kRunItems);
        }
        log << '@' << m_pStream->GetCurrentPosition() << (HasReadError() ? " error" : "") << '\n';
    }

private:
    template <class R> void ReadItem(R& r, int item)
    {
        Floats f{};
        switch (item) {
        case 0: log << r.UInt32(); break;
        case 1: log << r.Bool(); break;
        case 2: log << int(r.UInt8()); break;
        case 3: log << r.UInt16(); break;
        case 4: log << r.Int32(); break;
        case 5: log << r.Float(); break;
        case 6: {
            const char* text = r.Flushed().ReadString();
            log << (text ? text : "null");
            break;
        }
        case 7:
            r.Matrix43(f);
            for (int i = 0; i < 12; ++i)
                log << f.f[i] << ',';
            break;
        case 8:
        case 9:
        case 10: {
            const void* object = r.Reference(NODE);
            log << (object ? std::to_string(static_cast<const Node*>(object)->index) : "null");
            break;
        }
        case 11: log << r.Int32(); break;
        default: log << r.Bool(); break;
        }
        log << (HasReadError() ? "! " : " ");
    }

    CInputStream* m_pStream;
    bool m_bRun;
    int m_iObjects = 0;
    std::vector<std::unique_ptr<Node>> m_Made;
};

TEST_F(SerializeStreams, ARunOfReadsSeesWhatSingleReadsSee)
{
    Node first, second, leaf, never;
    auto save = [&](int written, int nestAt) {
        MemoryBuffer buffer(1 << 12);
        CMemoryOutputStream stream(&buffer);
        SerializeOutputAdapter out(RUNS, 1, 0, &stream);
        out.BeginObject(NODE, "Node", &first);
        for (int i = 0; i < written; ++i) {
            if (i == nestAt) {
                out.BeginObject(LEAF, "Leaf", &leaf);
                out.WriteUInt16(4321);
                out.EndObject();
            }
            WriteRunItem(out, i, &second, &never);
        }
        out.EndObject();
        out.BeginObject(NODE, "Node", &second);
        for (int i = 0; i < kRunItems; ++i)
            WriteRunItem(out, i, &first, nullptr);
        out.EndObject();
        out.Close();
        return std::vector<uchar>(buffer.GetData(), buffer.GetData() + buffer.GetSize());
    };
    auto load = [&](const std::vector<uchar>& bytes, int kind, bool run) {
        PlainInputStream plain(bytes);
        CBufferInputStream block(bytes.data(), static_cast<int>(bytes.size()));
        MemoryBuffer buffer;
        buffer.Write(bytes.data(), static_cast<uint>(bytes.size()));
        buffer.Seek(0);
        CMemoryInputStream memory(&buffer);
        CInputStream* streams[3] = {&plain, &block, &memory};
        RunReader in(streams[kind], &m_ReadPool, run);
        if (!in.IsValid())
            return std::string("invalid");
        in.CreateAllObjects();
        in.RestoreAllObjects();
        return in.log.str();
    };

    // The whole record read back: every value, no error, the object's end.
    const std::vector<uchar> whole = save(kRunItems, -1);
    const std::string read = load(whole, 1, true);
    const std::string line = read.substr(0, read.find('\n'));
    EXPECT_EQ(line.rfind("3735928559 1 250 65000 -123456 -2.5 between runs 11,11.125,", 0), 0u) << read;
    EXPECT_EQ(line.find('!'), std::string::npos) << read;
    EXPECT_EQ(line.find("error"), std::string::npos) << read;

    for (int written = 0; written <= kRunItems; ++written) {
        for (int nestAt : {-1, 0, 3, 7, 8, 12}) {
            const std::vector<uchar> bytes = save(written, nestAt);
            for (int kind = 0; kind < 3; ++kind)
                EXPECT_EQ(load(bytes, kind, true), load(bytes, kind, false))
                    << written << " values, nested before " << nestAt << ", stream " << kind;
        }
    }
}

} // namespace
