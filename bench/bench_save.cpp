// Saves: a 2 MB body of 5,000 object blocks written and read through the
// engine's serialisation adapter in the save container, against cereal's
// binary archive of the same fields; and the save manager's scan of a
// folder of 100 saves against plain read() of the same files.
#include <fcntl.h>
#include <unistd.h>

#include <cereal/archives/binary.hpp>
#include <cereal/types/string.hpp>

#include <filesystem>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "ZeveDed/FrontEnd/SaveManagerImpl.h"
#include "ZeveDed/Shell/SaveFileReader.h"
#include "ZeveDed/Shell/SaveInfo.h"
#include "bench_common.h"
#include "common/qlr_memorybuffer.h"
#include "common/qlr_staticbuffer.h"
#include "common/qlr_stream.h"
#include "core/qlr_serialize.h"
#include "files/qlr_filesystem.h"
#include "files/qlr_ifilesystem.h"
#include "support/save_writer.h"
#include "support/temp_folder.h"

namespace {

constexpr int kObjects = 5000;
constexpr int kFloats = 60;
constexpr qlr::uint kTag = qlr::MakeTypeCode('T', 'S', 'N', 'I');

struct Block {
    qlr::uint id = 0;
    std::string name;
    float position[3] = {};
    float rotation[4] = {};
    float values[kFloats] = {};
    int flags = 0;
    bool active = false;

    template <class Archive> void serialize(Archive& archive)
    {
        archive(id, name, position, rotation, values, flags, active);
    }
};

std::vector<Block>& Blocks()
{
    static std::vector<Block> blocks = [] {
        std::vector<Block> made(kObjects);
        for (int i = 0; i < kObjects; ++i) {
            Block& b = made[static_cast<size_t>(i)];
            b.id = static_cast<qlr::uint>(i + 1);
            b.name = "unit_" + std::to_string(i * 7919);
            for (int k = 0; k < 3; ++k)
                b.position[k] = static_cast<float>(i * 3 + k);
            for (int k = 0; k < 4; ++k)
                b.rotation[k] = 0.25f * static_cast<float>(k);
            for (int k = 0; k < kFloats; ++k)
                b.values[k] = static_cast<float>(i) * 0.5f + static_cast<float>(k);
            b.flags = i * 31;
            b.active = (i & 1) != 0;
        }
        return made;
    }();
    return blocks;
}

const SaveInfo& Header()
{
    static const SaveInfo header("Bench island", savefix::Date(2026, 1, 1), SAVE_USER, SAVE_RECORD_VERSION,
                                 "strategy_save_user_1", false);
    return header;
}

void WriteOurs(qlr::MemoryBuffer& buffer)
{
    qlr::CMemoryOutputStream stream(&buffer);
    qlr::SerializeOutputAdapter out(SAVE_FILE_CODE, SAVE_FILE_VERSION, SAVE_FILE_FLAGS, &stream);
    Header().Write(out);
    out.WriteUInt32(0);
    for (const Block& b : Blocks()) {
        out.BeginObject(kTag, nullptr, &b);
        out.WriteUInt32(b.id);
        out.WriteString(b.name.c_str());
        out.WriteVector3(b.position);
        out.WriteVector4(b.rotation);
        out.WriteFloats(b.values, kFloats);
        out.WriteInt32(b.flags);
        out.WriteBool(b.active);
        out.EndObject();
    }
    out.Close();
}

class BlockReader : public qlr::SerializeInputAdapter {
public:
    BlockReader(qlr::CInputStream* stream, qlr::StaticBuffer* pool, std::vector<Block>& into)
        : qlr::SerializeInputAdapter(SAVE_FILE_CODE, SAVE_FILE_VERSION, SAVE_FILE_FLAGS, stream, pool), m_into(into)
    {
    }
    void* CreateObject(qlr::uint, qlr::uint, const char*) override
    {
        return m_next < m_into.size() ? &m_into[m_next++] : nullptr;
    }
    void RestoreObject(void* object, qlr::uint, const char*) override
    {
        Block& b = *static_cast<Block*>(object);
        b.id = ReadUInt32();
        const char* name = ReadString();
        b.name = name ? name : "";
        ReadVector3(b.position);
        ReadVector4(b.rotation);
        for (float& v : b.values)
            v = ReadFloat();
        b.flags = ReadInt32();
        b.active = ReadBool();
    }

private:
    std::vector<Block>& m_into;
    size_t m_next = 0;
};

const std::vector<unsigned char>& OurBytes()
{
    static const std::vector<unsigned char> bytes = [] {
        qlr::MemoryBuffer buffer(1 << 22);
        WriteOurs(buffer);
        return std::vector<unsigned char>(buffer.GetData(), buffer.GetData() + buffer.GetSize());
    }();
    return bytes;
}

const std::string& PeerBytes()
{
    static const std::string bytes = [] {
        std::ostringstream stream;
        {
            cereal::BinaryOutputArchive archive(stream);
            for (const Block& b : Blocks())
                archive(b);
        }
        return stream.str();
    }();
    return bytes;
}

void BM_SaveWrite_Ours(benchmark::State& state)
{
    for (auto _ : state) {
        qlr::MemoryBuffer buffer(1 << 22);
        WriteOurs(buffer);
        benchmark::DoNotOptimize(buffer.GetData());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * OurBytes().size()));
}

void BM_SaveWrite_Cereal(benchmark::State& state)
{
    for (auto _ : state) {
        std::ostringstream stream;
        {
            cereal::BinaryOutputArchive archive(stream);
            for (const Block& b : Blocks())
                archive(b);
        }
        benchmark::DoNotOptimize(stream.tellp());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * OurBytes().size()));
}

void BM_SaveRead_Ours(benchmark::State& state)
{
    const std::vector<unsigned char>& bytes = OurBytes();
    std::vector<Block> into(kObjects);
    for (auto _ : state) {
        qlr::CBufferInputStream stream(bytes.data(), static_cast<int>(bytes.size()));
        std::unique_ptr<qlr::StaticBuffer> pool(qlr::CreateStaticBuffer(1 << 16, 0));
        BlockReader reader(&stream, pool.get(), into);
        SaveInfo header;
        if (!reader.IsValid() || !header.Read(reader) || !reader.CreateAllObjects() || !reader.RestoreAllObjects())
            state.SkipWithError("read failed");
        benchmark::DoNotOptimize(into.back().flags);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes.size()));
}

void BM_SaveRead_Cereal(benchmark::State& state)
{
    const std::string& bytes = PeerBytes();
    std::vector<Block> into(kObjects);
    for (auto _ : state) {
        std::istringstream stream(bytes);
        cereal::BinaryInputArchive archive(stream);
        for (Block& b : into)
            archive(b);
        benchmark::DoNotOptimize(into.back().flags);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * OurBytes().size()));
}

// A folder of 100 saves, mounted as "$saves:".
struct Folder {
    TempFolder root;
    qlr::FileSystem* fs = nullptr;
    std::vector<std::string> paths;
    size_t bytes = 0;

    Folder()
    {
        fs = qlr::CreateFileSystem((root / "profile").c_str(), false);
        std::filesystem::create_directories(root / "saves");
        static_cast<qlr::IFileSystem*>(fs)->Add((root / "saves").c_str(), 0, "saves", 1001);
        const savefix::Bytes picture(320 * 240 * 4 / 16, 0x40);
        for (int i = 1; i <= 100; ++i) {
            const std::string name = "strategy_save_user_" + std::to_string(i);
            SaveInfo info("Island", savefix::Date(2026, 1, 1 + i % 28), SAVE_USER, SAVE_RECORD_VERSION, name,
                          false);
            const savefix::Bytes file = savefix::WriteSave(info, picture, [](qlr::SerializeOutputAdapter& out) {
                for (int k = 0; k < 2000; ++k)
                    out.WriteFloat(static_cast<float>(k));
            });
            paths.push_back(root / ("saves/" + name + ".save"));
            FILE* f = std::fopen(paths.back().c_str(), "wb");
            std::fwrite(file.data(), 1, file.size(), f);
            std::fclose(f);
            bytes += file.size();
        }
    }
    ~Folder() { delete fs; }
};

Folder& TheFolder()
{
    static Folder* folder = new Folder();
    return *folder;
}

void BM_SaveScan_Ours(benchmark::State& state)
{
    Folder& folder = TheFolder();
    frontend::SaveManagerImpl saves;
    for (auto _ : state) {
        saves.MarkListDirty();
        if (!saves.UpdateSaveList() || saves.GetSaveCount() != 100)
            state.SkipWithError("scan failed");
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * folder.bytes));
}

void BM_SaveScan_Read(benchmark::State& state)
{
    Folder& folder = TheFolder();
    std::vector<char> buffer(1 << 20);
    for (auto _ : state) {
        size_t total = 0;
        for (const std::string& path : folder.paths) {
            const int fd = ::open(path.c_str(), O_RDONLY);
            ssize_t got;
            while ((got = ::read(fd, buffer.data(), buffer.size())) > 0)
                total += static_cast<size_t>(got);
            ::close(fd);
        }
        if (total != folder.bytes)
            state.SkipWithError("read failed");
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * folder.bytes));
}

BENCHMARK(BM_SaveWrite_Ours)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SaveWrite_Cereal)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SaveRead_Ours)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SaveRead_Cereal)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SaveScan_Ours)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SaveScan_Read)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    KeepFreedMemory();
    const std::vector<RatioPair> pairs = {
        {"save body of 5,000 blocks, write / cereal binary", "BM_SaveWrite_Ours", "BM_SaveWrite_Cereal", 1.25},
        {"save body of 5,000 blocks, read / cereal binary", "BM_SaveRead_Ours", "BM_SaveRead_Cereal", 1.25},
        {"folder of 100 saves, list scan / read()", "BM_SaveScan_Ours", "BM_SaveScan_Read", 1.3},
    };
    std::printf("body: %.2f MB in the save container, %.2f MB cereal\n", static_cast<double>(OurBytes().size()) / 1e6,
                static_cast<double>(PeerBytes().size()) / 1e6);
    return RunRatioMain(argc, argv, "bytes_per_second", pairs);
}
