// Allocation-failure sweeps over the file readers: every heap request of a
// read is refused in turn, and each run must give the unfailed run's result
// or a reported failure, and give back every block.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include <zlib.h>

#include "common/qlr_memorybuffer.h"
#include "files/qlr_compresseddds.h"
#include "files/qlr_filesystem.h"
#include "files/qlr_imageloader.h"
#include "files/qlr_pak.h"
#include "files/qlr_tparser.h"
#include "files/qlr_vfile.h"
#include "render/qlr_texturesave.h"
#include "support/alloc_sweep.h"
#include "support/image_fixtures.h"
#include "support/pak_writer.h"
#include "support/temp_folder.h"

using namespace qlr;

namespace {

// FNV-1a, to keep result texts short.
std::string Digest(const unsigned char* data, size_t size)
{
    unsigned long long h = 1469598103934665603ull;
    for (size_t i = 0; i < size; ++i)
        h = (h ^ data[i]) * 1099511628211ull;
    char text[32];
    std::snprintf(text, sizeof text, "%zu:%016llx", size, h);
    return text;
}

void Show(const char* what, const SweepReport& report)
{
    std::printf("[ sweep    ] %s: %d runs, %d reported failures\n", what, report.runs, report.failures);
}

// ---- Pak archives -------------------------------------------------------------------

// Opens the archive, then reads every entry whole (packed ones in pieces
// smaller than the inflater's input block and larger than it).
SweepOutcome ReadArchive(const pakw::Bytes& bytes, const std::vector<std::string>& paths)
{
    auto* file = new VFileInMemory(bytes.data(), static_cast<int>(bytes.size()));
    if (!file)
        return SweepOutcome::Failed();
    PakArchive* archive = PakArchive::Open(file);
    if (!archive) {
        delete file;
        return SweepOutcome::Failed();
    }
    std::string result = std::to_string(archive->GetNumFiles());
    bool failed = false;
    for (const std::string& path : paths) {
        // An archive that opened must hold every entry.
        int index = archive->Find(path.c_str());
        if (index < 0) {
            result += " " + path + " is missing";
            continue;
        }
        SFileDescription description;
        archive->GetFileDescription(index, description);
        result += std::string(" ") + description.name;
        VFile* entry = archive->OpenEntry(nullptr, nullptr, index, FILEMODE_READ);
        if (!entry) {
            failed = true;
            break;
        }
        std::vector<unsigned char> data(static_cast<size_t>(entry->GetLength()));
        size_t at = 0;
        const int steps[] = {1000, 20000};
        for (int i = 0; at < data.size(); ++i) {
            int want = steps[i % 2];
            if (want > static_cast<int>(data.size() - at))
                want = static_cast<int>(data.size() - at);
            int n = entry->Read(data.data() + at, want);
            if (n <= 0)
                break;
            at += static_cast<size_t>(n);
        }
        entry->Close();
        // A short read is how an entry reports a failed read.
        if (at != data.size()) {
            failed = true;
            break;
        }
        result += "=" + Digest(data.data(), data.size());
    }
    archive->Close();
    return failed ? SweepOutcome::Failed() : SweepOutcome::Result(result);
}

TEST(AllocationSweep, PakOpenAndRead)
{
    pakw::PakWriter writer;
    writer.Add("a.txt", pakw::Pattern(300, 1), false);
    writer.Add("dir/packed.bin", pakw::Pattern(50000, 2), true);
    writer.Add("dir/sub/stored.bin", pakw::Pattern(40000, 3), false);
    writer.Add("dir/sub/small.txt", pakw::Pattern(10, 4), true);
    writer.Add("empty.txt", {}, false);
    const pakw::Bytes bytes = writer.Finish();
    const std::vector<std::string> paths = {"a.txt", "DIR/PACKED.BIN", "dir/sub/stored.bin", "dir/sub/small.txt",
                                            "empty.txt"};
    SweepReport report = RunAllocationSweep([&] { return ReadArchive(bytes, paths); });
    EXPECT_TRUE(report.ok) << report.problem;
    EXPECT_GT(report.failures, 0);
    Show("pak open and read", report);
}

// ---- Images ---------------------------------------------------------------------------

SweepOutcome LoadImage(const fixtures::Bytes& file, uint flags = 0)
{
    ImageLoader* loader = CreateImageLoader();
    if (!loader)
        return SweepOutcome::Failed();
    uint result;
    ImageInfo info{};
    std::string text;
    {
        MemoryImageData image;
        CBufferInputStream stream(file.data(), static_cast<int>(file.size()));
        result = loader->Load(stream, info, 0, 0, flags, &image);
        char head[96];
        std::snprintf(head, sizeof head, "%u %ux%u levels %u faces %u format %u", result, image.GetWidth(),
                      image.GetHeight(), image.GetNumLevels(), image.GetNumFaces(), image.GetFormat());
        text = head;
        for (uint face = 0; face < image.GetNumFaces(); ++face)
            for (uint level = 0; level < image.GetNumLevels(); ++level) {
                fixtures::Bytes bytes = fixtures::LevelBytes(image, face, level);
                text += " " + Digest(bytes.data(), bytes.size());
            }
    }
    delete loader;
    return result == 0 ? SweepOutcome::Result(text) : SweepOutcome::Failed();
}

TEST(AllocationSweep, ImageLoads)
{
    using namespace fixtures;
    fixtures::TGAOptions rle;
    rle.rle = true;
    fixtures::TGAOptions wide;
    wide.depth = 24;
    wide.topFirst = true;
    wide.idLength = 3;
    struct Case {
        const char* name;
        Bytes file;
    };
    std::vector<Case> cases = {
        {"TGA 32-bit run-length", MakeTGA(33, 17, TGAPixels(33, 17, 4), rle)},
        {"TGA 24-bit", MakeTGA(20, 9, TGAPixels(20, 9, 3), wide)},
        {"DDS DXT1 with levels", MakeDDS(64, 32, 7, Format("DXT1"))},
        {"DDS 24-bit cube", MakeDDS(16, 16, 5, Format("R8G8B8"), true)},
    };
    // Compressed DDS: every method, a cube, a 24-bit image.
    auto level = [](uint32_t size, uint32_t face, uint32_t level) { return LevelPattern(size, face, level); };
    {
        const DDSFormat& argb = Format("A8R8G8B8");
        Bytes l2 = level(4 * 4 * 4, 0, 2), l1 = level(8 * 8 * 4, 0, 1), l0 = level(16 * 16 * 4, 0, 0);
        uLongf z = compressBound(uLong(l0.size()));
        Bytes zl0(z);
        compress2(zl0.data(), &z, l0.data(), uLong(l0.size()), 6);
        zl0.resize(z);
        cases.push_back(
            {"compressed DDS COPY and ZLIB",
             MakeCompressedDDS(16, 16, argb, false, {{CDDS_COPY, l2}, {CDDS_COPY, l1}, {CDDS_ZLIB, zl0}})});
    }
    {
        // The writer's own output for a cube of 24-bit pixels, in LZO.
        MemoryImageData source;
        ASSERT_EQ(source.Create(16, 16, 3, TEXFMT_X8R8G8B8, 0x400, 0), 0u);
        for (uint face = 0; face < 6; ++face)
            for (uint l = 0; l < 3; ++l) {
                Bytes p = LevelPattern(source.GetLevelSize(l), face, l);
                std::memcpy(source.GetLevelData(face, l), p.data(), p.size());
            }
        for (uint method : {uint(CDDS_METHOD_LZO), uint(CDDS_METHOD_ZLIB)}) {
            MemoryBuffer buffer(1024);
            CMemoryOutputStream out(&buffer);
            CompressedDDSDesc desc;
            desc.method = method;
            desc.level = 6;
            ASSERT_EQ(SaveCompressedDDS(source, out, desc), 0);
            cases.push_back({method == CDDS_METHOD_LZO ? "compressed DDS LZO cube" : "compressed DDS ZLIB cube",
                             Bytes(buffer.GetData(), buffer.GetData() + buffer.GetSize())});
        }
    }
    for (const Case& c : cases) {
        SweepReport report = RunAllocationSweep([&] { return LoadImage(c.file); });
        EXPECT_TRUE(report.ok) << c.name << ": " << report.problem;
        EXPECT_GT(report.failures, 0) << c.name;
        Show(c.name, report);
    }
}

// ---- Text parser ------------------------------------------------------------------------

TEST(AllocationSweep, TextParseWithIncludes)
{
    TempFolder folder;
    std::string common = folder.File("common.h");
    std::string main = folder.File("main.txt");
    {
        std::string text = "#define LIMIT 7\n#define PAIR a \\\n b\n";
        for (int i = 0; i < 40; ++i)
            text += "value" + std::to_string(i) + " = \"text " + std::to_string(i) + "\" + __LINE__;\n";
        FILE* f = std::fopen(common.c_str(), "w");
        ASSERT_NE(f, nullptr);
        std::fputs(text.c_str(), f);
        std::fclose(f);
    }
    {
        std::string text = "#include \"" + common + "\"\n";
        for (int i = 0; i < 60; ++i)
            text += "x" + std::to_string(i) + " += LIMIT * PAIR; // comment\n/* block */ __FILE__\n";
        text += "#include \"" + common + "\"\n#ifdef LIMIT\nend\n#endif\n";
        FILE* f = std::fopen(main.c_str(), "w");
        ASSERT_NE(f, nullptr);
        std::fputs(text.c_str(), f);
        std::fclose(f);
    }
    ASSERT_EQ(GetFileSystem(), nullptr); // names are paths of the operating system
    {
        EParser warm; // the token pool lives from the first parser on
    }
    SweepReport report = RunAllocationSweep([&]() -> SweepOutcome {
        EParser parser;
        ParseError code = parser.Parse(CStr(main.c_str()), true);
        if (code != PE_OK)
            return SweepOutcome::Failed();
        std::string text = std::to_string(parser.GetNumLines()) + " lines";
        for (int l = 0; l < parser.GetNumLines(); ++l) {
            const TLine* line = parser.GetLine(l);
            text += "\n" + std::to_string(line->line) + ":";
            for (int t = 0; t < line->numTokens; ++t)
                text += std::string(" ") + parser.GetToken(line, t)->text;
        }
        return SweepOutcome::Result(text);
    });
    EXPECT_TRUE(report.ok) << report.problem;
    EXPECT_GT(report.failures, 0);
    Show("text parse with includes", report);
}

} // namespace
