#include "shell/qlr_videorecorder.h"

#include "support/avi_reader.h"
#include "support/temp_folder.h"
#include "plat_surface.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

using namespace qlr;
namespace fs = std::filesystem;

namespace {

struct DeviceDeleter {
    void operator()(plat::GraphicsDevice* d) const { d->Release(); }
};

class VideoRecorderTest : public ::testing::Test {
protected:
    // A device whose back buffer shows a pattern that tells pixels apart.
    void MakeDevice(uint width, uint height)
    {
        m_Device.reset(plat::GraphicsDevice::CreateHeadless(width, height));
        plat::Surface* back = nullptr;
        ASSERT_EQ(plat::gfx9::OK, m_Device->GetBackBuffer(0, 0, plat::gfx9::BACKBUFFER_TYPE_MONO, &back));
        plat::gfx9::LockedRect locked;
        ASSERT_EQ(plat::gfx9::OK, back->LockRect(&locked, nullptr, 0));
        for (uint y = 0; y < height; ++y) {
            uchar* p = static_cast<uchar*>(locked.bits) + size_t(y) * uint(locked.pitch);
            for (uint x = 0; x < width; ++x, p += 4) {
                p[0] = uchar(x * 7);
                p[1] = uchar(y * 3);
                p[2] = uchar(x + y);
                p[3] = 0xEE;
            }
        }
        back->UnlockRect();
        back->Release();
    }
    std::string Path(const char* name) const { return m_Dir.File(name); }

    TempFolder m_Dir;
    std::unique_ptr<plat::GraphicsDevice, DeviceDeleter> m_Device;
};

uchar Pattern(uint x, uint y, int c)
{
    return c == 0 ? uchar(x * 7) : c == 1 ? uchar(y * 3) : uchar(x + y);
}

TEST_F(VideoRecorderTest, BackBufferRecordsAtFullAndHalfSize)
{
    MakeDevice(1366, 768);
    const std::string full = Path("video000.avi"), half = Path("video001.avi");
    {
        VideoRecorder recorder(m_Device.get());
        ASSERT_TRUE(recorder.Open(nullptr, full.c_str(), nullptr, 0, 30.0f));
        EXPECT_EQ(1360u, recorder.GetWidth());
        EXPECT_EQ(768u, recorder.GetHeight());
        recorder.AppendFrame(-1);
        recorder.AppendFrame(-1);
        recorder.Close();
        ASSERT_TRUE(recorder.Open(nullptr, half.c_str(), "xvid", VideoRecorder::FLAG_HALFSIZE, 30.0f));
        EXPECT_EQ(672u, recorder.GetWidth());
        EXPECT_EQ(384u, recorder.GetHeight());
        recorder.AppendFrame(-1);
    } // the destructor finishes the file

    avitest::AviFile a = avitest::ReadAvi(full);
    ASSERT_EQ("", a.error);
    EXPECT_EQ(1360u, a.width);
    EXPECT_EQ(768u, a.height);
    EXPECT_EQ("vids", a.streamType);
    EXPECT_EQ(24, a.bitCount);
    EXPECT_EQ(0u, a.compression);
    EXPECT_EQ(30u, a.rate);
    EXPECT_EQ(1u, a.scale);
    EXPECT_EQ("Quellar engine video", a.streamName);
    ASSERT_EQ(2u, a.frames.size());
    // Rows are stored from the bottom up; the surface's right columns beyond
    // 1360 are cut.
    for (uint y : {0u, 1u, 400u, 767u})
        for (uint x : {0u, 5u, 1359u})
            for (int c = 0; c < 3; ++c)
                ASSERT_EQ(Pattern(x, y, c), a.frames[1][(size_t(767 - y) * 1360 + x) * 3 + c]) << x << "," << y;

    avitest::AviFile h = avitest::ReadAvi(half);
    ASSERT_EQ("", h.error);
    EXPECT_EQ(672u, h.width);
    EXPECT_EQ(384u, h.height);
    ASSERT_EQ(1u, h.frames.size());
    for (uint y : {0u, 200u, 383u})
        for (uint x : {0u, 333u, 671u})
            for (int c = 0; c < 3; ++c) {
                int sum = Pattern(2 * x, 2 * y, c) + Pattern(2 * x + 1, 2 * y, c) + Pattern(2 * x, 2 * y + 1, c) +
                          Pattern(2 * x + 1, 2 * y + 1, c);
                ASSERT_EQ(sum / 4, h.frames[0][(size_t(383 - y) * 672 + x) * 3 + c]) << x << "," << y;
            }
}

TEST_F(VideoRecorderTest, FrameRateAndCodecAreNormalised)
{
    MakeDevice(64, 48);
    struct Case {
        float asked;
        float used;
    } cases[] = {{30, 30}, {25, 25}, {120, 60}, {0, 30}, {-5, 30}, {0.5f, 30}, {NAN, 30}};
    for (const Case& c : cases) {
        std::string name = Path("rate.avi");
        VideoRecorder recorder(m_Device.get());
        ASSERT_TRUE(recorder.Open(nullptr, name.c_str(), "MJPGX", 0, c.asked)) << c.asked;
        EXPECT_EQ(c.used, recorder.GetFrameRate()) << c.asked;
        EXPECT_STREQ("MJPG", recorder.GetCodec());
        recorder.AppendFrame(-1);
        recorder.Close();
        avitest::AviFile avi = avitest::ReadAvi(name);
        ASSERT_EQ("", avi.error);
        EXPECT_EQ(uint(c.used), avi.rate);
    }
    VideoRecorder recorder(m_Device.get());
    ASSERT_TRUE(recorder.Open(nullptr, Path("codec.avi").c_str(), "xv", 0, 30));
    EXPECT_STREQ("xvid", recorder.GetCodec());
}

TEST_F(VideoRecorderTest, TimedFramesSoonerThanOneFrameTimeAreSkipped)
{
    MakeDevice(32, 32);
    VideoRecorder recorder(m_Device.get());
    ASSERT_TRUE(recorder.Open(nullptr, Path("t.avi").c_str(), nullptr, 0, 30)); // 33.3 ms a frame
    recorder.AppendFrame(100);                                                  // written
    recorder.AppendFrame(120);                                                  // skipped
    recorder.AppendFrame(133);                                                  // skipped: 33 < 33.3
    recorder.AppendFrame(134);                                                  // written
    recorder.AppendFrame(-1);                                                   // untimed frames always count
    recorder.AppendFrame(0);
    EXPECT_EQ(4, recorder.GetFrameCount());
    m_Device->FailGetRenderTargetData(1);
    recorder.AppendFrame(-1); // the copy fails: skipped
    EXPECT_EQ(4, recorder.GetFrameCount());
    recorder.Close();
    avitest::AviFile avi = avitest::ReadAvi(Path("t.avi"));
    ASSERT_EQ("", avi.error);
    EXPECT_EQ(4u, avi.frames.size());
}

TEST_F(VideoRecorderTest, FullFileContinuesInTheNextNumberedFile)
{
    MakeDevice(32, 16); // 32 * 16 * 3 = 1536 bytes a frame
    VideoRecorder recorder(m_Device.get());
    recorder.SetFileSizeLimit(8192);
    ASSERT_TRUE(recorder.Open(nullptr, Path("video007.avi").c_str(), nullptr, 0, 30));
    for (int i = 0; i < 6; ++i)
        recorder.AppendFrame(-1);
    EXPECT_TRUE(recorder.IsOpen());
    EXPECT_EQ(6, recorder.GetFrameCount());
    EXPECT_EQ(Path("video008.avi"), recorder.GetFileName());
    recorder.Close();
    avitest::AviFile first = avitest::ReadAvi(Path("video007.avi"));
    avitest::AviFile second = avitest::ReadAvi(Path("video008.avi"));
    ASSERT_EQ("", first.error);
    ASSERT_EQ("", second.error);
    EXPECT_GT(first.frames.size(), 0u);
    EXPECT_EQ(6u, first.frames.size() + second.frames.size()); // no frame lost at the change

    // A name without a number gains one.
    ASSERT_TRUE(recorder.Open(nullptr, Path("clip.avi").c_str(), nullptr, 0, 30));
    for (int i = 0; i < 6; ++i)
        recorder.AppendFrame(-1);
    EXPECT_EQ(Path("clip001.avi"), recorder.GetFileName());
}

TEST(VideoRecorderNames, NextFileName)
{
    struct Case {
        const char* name;
        const char* next;
    } cases[] = {
        {"video000.avi", "video001.avi"},
        {"/p/video009.avi", "/p/video010.avi"},
        {"video999.avi", "video1000.avi"},
        {"clip.avi", "clip001.avi"},
        {"take7.avi", "take8.avi"},
        {"dir.v2/clip", "dir.v2/clip001"},
        {"noext", "noext001"},
    };
    char out[64];
    for (const Case& c : cases) {
        ASSERT_TRUE(VideoRecorder::NextFileName(c.name, out, sizeof(out))) << c.name;
        EXPECT_STREQ(c.next, out);
    }
    EXPECT_FALSE(VideoRecorder::NextFileName("video000.avi", out, 12)); // 12 characters and the zero
}

TEST_F(VideoRecorderTest, FailedOpenLeavesTheRecorderClosed)
{
    MakeDevice(8, 8); // smaller than one 16-pixel block
    VideoRecorder recorder(m_Device.get());
    EXPECT_FALSE(recorder.Open(nullptr, Path("small.avi").c_str(), nullptr, 0, 30));
    EXPECT_FALSE(recorder.IsOpen());

    MakeDevice(64, 64);
    VideoRecorder other(m_Device.get());
    EXPECT_FALSE(other.Open(nullptr, Path("missing/dir/v.avi").c_str(), nullptr, 0, 30));
    EXPECT_FALSE(other.Open(nullptr, "", nullptr, 0, 30));
    EXPECT_FALSE(other.IsOpen());
    other.AppendFrame(-1); // nothing to do while closed

    // A given surface is recorded in place of the back buffer.
    plat::Surface* own = nullptr;
    ASSERT_EQ(plat::gfx9::OK, m_Device->CreateRenderTarget(48, 32, plat::FMT_A8R8G8B8, 0, 0, false, &own, nullptr));
    ASSERT_TRUE(other.Open(own, Path("own.avi").c_str(), nullptr, 0, 30));
    EXPECT_TRUE(other.Open(nullptr, Path("ignored.avi").c_str(), nullptr, 0, 30)); // open already
    EXPECT_EQ(48u, other.GetWidth());
    other.AppendFrame(-1);
    other.Close();
    own->Release();
    EXPECT_FALSE(fs::exists(Path("ignored.avi")));
    EXPECT_EQ("", avitest::ReadAvi(Path("own.avi")).error);
}

TEST_F(VideoRecorderTest, FfprobeAcceptsTheFile)
{
    if (std::system("command -v ffprobe >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "ffprobe is not installed";
    MakeDevice(1366, 768);
    {
        VideoRecorder recorder(m_Device.get());
        ASSERT_TRUE(recorder.Open(nullptr, Path("video000.avi").c_str(), nullptr, 0, 30));
        for (int i = 0; i < 3; ++i)
            recorder.AppendFrame(-1);
    }
    std::string out = Path("probe.txt");
    std::string command = "ffprobe -v error -count_frames -select_streams v:0 -show_entries "
                          "stream=width,height,nb_read_frames,r_frame_rate -of default=nw=1 '" +
                          Path("video000.avi") + "' > '" + out + "' 2>&1";
    ASSERT_EQ(0, std::system(command.c_str()));
    std::FILE* f = std::fopen(out.c_str(), "r");
    ASSERT_NE(nullptr, f);
    char text[512] = {};
    size_t n = std::fread(text, 1, sizeof(text) - 1, f);
    std::fclose(f);
    std::string probe(text, n);
    EXPECT_NE(std::string::npos, probe.find("width=1360")) << probe;
    EXPECT_NE(std::string::npos, probe.find("height=768")) << probe;
    EXPECT_NE(std::string::npos, probe.find("r_frame_rate=30/1")) << probe;
    EXPECT_NE(std::string::npos, probe.find("nb_read_frames=3")) << probe;
}

} // namespace
