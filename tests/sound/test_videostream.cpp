// Video streams over containers written by the test-side writer: the play
// results in order, pictures converted into a locked texture, short and
// skipped frames, the header's answers and refusals, the file stream's
// seeks, and the sound's ring with its wrap and its top-up by Play.
#include <gtest/gtest.h>

#include <cstring>
#include <numeric>
#include <vector>

#include "files/qlr_vfile.h"
#include "render/qlr_irenderer.h"
#include "render/qlr_texture.h"
#include "sound/qlr_wmvaudiodatasource.h"
#include "sound/qlr_wmvfilestream.h"
#include "sound/qlr_wmvstream.h"
#include "support/log_capture.h"
#include "support/render_fixture.h"
#include "support/video_writer.h"

namespace {

using namespace qlr;
using VideoBytes = videowriter::Bytes;
using videowriter::Video;

constexpr uint kVideoTextureFlags = 0xD9;

struct VideoStreamTest : ::testing::Test {
    void SetUp() override
    {
        renderer = render_fixture::NewRenderer(800, 600);
        ASSERT_NE(renderer, nullptr);
    }
    void TearDown() override
    {
        for (Texture* t : textures)
            t->Release();
        if (file)
            file->Close();
        if (renderer)
            renderer->Release();
    }
    // Opens a stream over the bytes (kept alive by the fixture).
    bool Open(WMVStream& stream, const Video& video)
    {
        bytes = video.Write();
        if (file)
            file->Close();
        file = new VFileInMemory(bytes.data(), int(bytes.size()));
        return stream.Open(file);
    }
    Texture* MakeTexture(uint w, uint h)
    {
        Texture* t = renderer->CreateTexture(CStr(""), w, h, kVideoTextureFlags);
        if (t)
            textures.push_back(t);
        return t;
    }
    static std::vector<uint> Texels(Texture* t)
    {
        std::vector<uint> out;
        LockedRect locked;
        if (!t->Lock(0, nullptr, locked, nullptr, true))
            return out;
        for (uint y = 0; y < t->GetHeight(); ++y) {
            const auto* row = reinterpret_cast<const uint*>(static_cast<const uchar*>(locked.pBits) + y * locked.Pitch);
            out.insert(out.end(), row, row + t->GetWidth());
        }
        t->Unlock(0);
        return out;
    }

    IRenderer* renderer = nullptr;
    std::vector<Texture*> textures;
    VideoBytes bytes;
    VFile* file = nullptr;
};

TEST_F(VideoStreamTest, PlayTakesDueFramesThenWaitsThenEnds)
{
    Video video;
    for (uint32_t i = 0; i < 3; ++i)
        video.Frame(i * 400000ull, 400000, WMVStream::FLAG_CLEANPOINT, [i](int, int x) { return 0x10 * i + x; });
    // A frame that is no clean point is read but neither shown nor timed.
    video.Frame(1200000, 400000, 0, [](int, int) { return 0xFFFFFF; });
    WMVStream stream;
    ASSERT_TRUE(Open(stream, video));
    Texture* texture = MakeTexture(4, 2);
    ASSERT_NE(texture, nullptr);
    struct Step {
        double time;
        VideoPlayResult result;
        double current;
        uint firstTexel;
    } steps[] = {
        {0.0, VIDEO_FRAME, 40.0, 0xFF000000u},  {10.0, VIDEO_WAIT, 40.0, 0xFF000000u},
        {40.0, VIDEO_FRAME, 80.0, 0xFF000010u}, {500.0, VIDEO_FRAME, 120.0, 0xFF000020u},
        {500.0, VIDEO_FRAME, 120.0, 0xFF000020u}, {500.0, VIDEO_END, 120.0, 0xFF000020u},
    };
    for (const Step& s : steps) {
        double current = -1.0;
        EXPECT_EQ(stream.Play(nullptr, &texture, nullptr, s.time, current), s.result) << s.time;
        if (s.result != VIDEO_END) {
            EXPECT_EQ(current, s.current) << s.time;
        }
        EXPECT_EQ(Texels(texture)[0], s.firstTexel) << s.time;
    }
    // Opening again starts the file over.
    ASSERT_TRUE(stream.Open(file));
    EXPECT_EQ(stream.GetCurrentTime(), 0u);
    double current = 0.0;
    EXPECT_EQ(stream.Play(nullptr, &texture, nullptr, 0.0, current), VIDEO_FRAME);
    EXPECT_EQ(current, 40.0);
}

TEST_F(VideoStreamTest, FramesAreTurnedUpsideDownIntoOpaqueTexels)
{
    struct Case {
        uint32_t code;
    } cases[] = {{1}, {2}};
    for (const Case& c : cases) {
        Video video;
        video.width = 320;
        video.height = 240;
        video.pixelCode = c.code;
        // The first stored row is the picture's bottom row: pure blue.
        video.Frame(0, 400000, 1, [](int row, int x) { return row == 0 ? 0x0000FFu : uint32_t(row << 8 | (x & 0xFF)); });
        WMVStream stream;
        ASSERT_TRUE(Open(stream, video));
        Texture* texture = MakeTexture(320, 240);
        double current = 0.0;
        ASSERT_EQ(stream.Play(nullptr, &texture, nullptr, 0.0, current), VIDEO_FRAME);
        const std::vector<uint> texels = Texels(texture);
        ASSERT_EQ(texels.size(), 320u * 240u);
        EXPECT_EQ(texels[239 * 320 + 5], 0xFF0000FFu) << c.code;
        // The top row is the last stored one: green 239, blue the column.
        EXPECT_EQ(texels[7], 0xFF00EF07u) << c.code;
    }
}

// Planar pictures go plane by plane into the three textures, rows in the
// order stored; a frame short of its three planes is skipped.
TEST_F(VideoStreamTest, PlanarFramesFillTheYUAndVPlanes)
{
    struct Case {
        uint32_t code;
        uint chromaHeight;
    } cases[] = {{4, 2}, {5, 3}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        Video video;
        video.width = 5;
        video.height = 3;
        video.pixelCode = c.code;
        video.PlanarFrame(0, 400000, 1, [](int row, int x) { return 16 + 10 * row + x; },
                          [](int row, int x) { return 100 + 10 * row + x; }, [](int row, int x) { return 200 + 10 * row + x; });
        video.RawFrame(400000, 400000, 1, 5 * 3 + 2 * 3 * c.chromaHeight - 1);
        WMVStream stream;
        ASSERT_TRUE(Open(stream, video));
        Texture* planes[3] = {};
        const uint sides[3][2] = {{5, 3}, {3, c.chromaHeight}, {3, c.chromaHeight}};
        for (int i = 0; i < 3; ++i) {
            planes[i] = renderer->CreateTextureWithFormat(CStr(""), sides[i][0], sides[i][1], 50, kVideoTextureFlags, 0);
            ASSERT_NE(planes[i], nullptr);
            textures.push_back(planes[i]);
        }
        double current = 0.0;
        ASSERT_EQ(stream.Play(nullptr, planes, nullptr, 0.0, current), VIDEO_FRAME);
        auto bytesOf = [](Texture* t) {
            std::vector<int> out;
            LockedRect locked;
            if (!t->Lock(0, nullptr, locked, nullptr, true))
                return out;
            for (uint y = 0; y < t->GetHeight(); ++y)
                for (uint x = 0; x < t->GetWidth(); ++x)
                    out.push_back(static_cast<const uchar*>(locked.pBits)[y * uint(locked.Pitch) + x]);
            t->Unlock(0);
            return out;
        };
        const std::vector<int> y = bytesOf(planes[0]);
        EXPECT_EQ(y, (std::vector<int>{16, 17, 18, 19, 20, 26, 27, 28, 29, 30, 36, 37, 38, 39, 40}));
        const std::vector<int> u = bytesOf(planes[1]), v = bytesOf(planes[2]);
        ASSERT_EQ(u.size(), 3u * c.chromaHeight);
        EXPECT_EQ(u[0], 100);
        EXPECT_EQ(u[3 * c.chromaHeight - 1], 100 + 10 * int(c.chromaHeight - 1) + 2);
        EXPECT_EQ(v[4], 211);
        // The short frame leaves the planes as they were.
        EXPECT_EQ(stream.Play(nullptr, planes, nullptr, 40.0, current), VIDEO_FRAME);
        EXPECT_EQ(bytesOf(planes[0]), y);
    }
}

// A frame shorter than the picture is skipped; the texture keeps what it
// held and the stream moves on. So does one that a smaller texture takes
// only in part.
TEST_F(VideoStreamTest, ShortFramesAreSkippedAndSmallTexturesFilledInPart)
{
    Video video;
    video.pixelCode = 1;
    video.RawFrame(0, 400000, 1, 4 * 2 * 3 - 1);
    video.Frame(400000, 400000, 1, [](int, int) { return 0x123456u; });
    WMVStream stream;
    ASSERT_TRUE(Open(stream, video));
    Texture* texture = MakeTexture(4, 2);
    texture->FillColor(0u, 0, 0, 4, 2);
    double current = 0.0;
    EXPECT_EQ(stream.Play(nullptr, &texture, nullptr, 0.0, current), VIDEO_FRAME);
    EXPECT_EQ(current, 40.0);
    EXPECT_EQ(Texels(texture), std::vector<uint>(8, 0u));
    Texture* small = MakeTexture(2, 1);
    EXPECT_EQ(stream.Play(nullptr, &small, nullptr, 40.0, current), VIDEO_FRAME);
    EXPECT_EQ(Texels(small), std::vector<uint>(2, 0xFF123456u));
}

TEST_F(VideoStreamTest, HeadersAnswerAndRefuse)
{
    struct Case {
        const char* what;
        int32_t width, height;
        uint32_t frameTime, code;
        bool opens;
        uint32_t rate, reported;
    } cases[] = {
        {"25 frames a second", 4, 2, 400000, 2, true, 25, 2},
        {"no frame time", 4, 2, 0, 1, true, 0, 1},
        {"I420", 4, 2, 333333, 4, true, 30, 4},
        {"P422", 4, 2, 333333, 5, true, 30, 5},
        {"a code of no picture", 4, 2, 400000, 3, true, 25, 0},
        {"no width", 0, 2, 400000, 2, false, 0, 0},
        {"too high", 4, 9000, 400000, 2, false, 0, 0},
    };
    for (const Case& c : cases) {
        Video video;
        video.width = c.width;
        video.height = c.height;
        video.frameTime = c.frameTime;
        video.pixelCode = c.code;
        WMVStream stream;
        LogCapture log;
        ASSERT_EQ(Open(stream, video), c.opens) << c.what;
        if (!c.opens) {
            EXPECT_FALSE(log.lines.empty()) << c.what;
            continue;
        }
        VideoStreamInfo info;
        ASSERT_TRUE(stream.GetVideoInfo(&info)) << c.what;
        EXPECT_EQ(info.width, c.width);
        EXPECT_EQ(info.frameRate, c.rate) << c.what;
        EXPECT_EQ(info.pixelFormat, c.reported) << c.what;
        AudioStreamInfo audio;
        EXPECT_FALSE(stream.GetAudioInfo(&audio));
    }
    // Bytes of another kind, and a header cut short, open nothing.
    for (const VideoBytes& other : {VideoBytes{'R', 'I', 'F', 'F', 4, 0, 0, 0, 'W', 'A', 'V', 'E'}, VideoBytes{'R', 'I', 'F'}}) {
        WMVStream stream;
        LogCapture log;
        VFileInMemory in(other.data(), int(other.size()));
        EXPECT_FALSE(stream.Open(&in));
        VideoStreamInfo info;
        EXPECT_FALSE(stream.GetVideoInfo(&info));
    }
    // A chunk cut at the end of the file ends the pictures there.
    Video video;
    video.Frame(0, 400000, 1, [](int, int) { return 0u; });
    bytes = video.Write();
    bytes.resize(bytes.size() - 3);
    VFileInMemory cut(bytes.data(), int(bytes.size()));
    WMVStream stream;
    ASSERT_TRUE(stream.Open(&cut));
    Texture* texture = MakeTexture(4, 2);
    double current = 0.0;
    EXPECT_EQ(stream.Play(nullptr, &texture, nullptr, 0.0, current), VIDEO_END);
}

TEST_F(VideoStreamTest, TheFileStreamSeeksFromEachOrigin)
{
    const VideoBytes data(100, 7);
    VFileInMemory in(data.data(), int(data.size()));
    WMVFileStream stream;
    stream.SetFile(&in);
    struct Case {
        long long offset;
        WMVFileStream::Origin origin;
        bool ok;
        uint position;
    } cases[] = {
        {10, WMVFileStream::ORIGIN_SET, true, 10},  {5, WMVFileStream::ORIGIN_CUR, true, 15},
        {0, WMVFileStream::ORIGIN_END, true, 100},  {-30, WMVFileStream::ORIGIN_END, true, 70},
        {1, WMVFileStream::ORIGIN_END, false, 70},  {-1, WMVFileStream::ORIGIN_SET, false, 70},
        {0, WMVFileStream::Origin(3), false, 70},
    };
    for (const Case& c : cases) {
        uint position = 0xFFFFFFFFu;
        EXPECT_EQ(stream.Seek(c.offset, c.origin, &position), c.ok) << c.offset;
        EXPECT_EQ(uint(in.GetPos()), c.position) << c.offset;
        if (c.ok) {
            EXPECT_EQ(position, c.position);
        }
    }
    uint length = 0;
    EXPECT_TRUE(stream.Stat(length));
    EXPECT_EQ(length, 100u);
    uchar buffer[64];
    EXPECT_EQ(stream.Read(buffer, 64), 30u);
}

std::vector<short> Ramp(int from, uint count)
{
    std::vector<short> v(count);
    for (uint i = 0; i < count; ++i)
        v[i] = short((from + int(i)) % 30000);
    return v;
}

// 22,050 Hz stereo holds 88,200 values. Writing 30,000 at 70,000 goes to
// the start; the unread values come back in the order written, none twice.
TEST_F(VideoStreamTest, TheSoundRingWrapsAndKeepsItsOrder)
{
    WMVAudioDataSource source(2, 22050, 16);
    EXPECT_EQ(source.GetCapacity(), 88200u);
    uint channels = 0, rate = 0;
    source.GetAudioFormat(channels, rate);
    EXPECT_EQ(channels * 100000 + rate, 222050u);
    struct Case {
        const char* what;
        uint readFirst; // values read before the wrapping write
        uint expectRead;
        uint ready;
    } cases[] = {
        // The wrap covers the 30,000 oldest unread values.
        {"nothing read", 0, 30000, 70000},
        // The wrap covers only values already read.
        {"most read", 60000, 60000, 40000},
        // Everything read: only the new values remain.
        {"all read", 70000, 0, 30000},
    };
    for (const Case& c : cases) {
        WMVAudioDataSource ring(2, 22050, 16);
        ring.WriteAudio(Ramp(0, 70000).data(), 70000);
        std::vector<short> out(100000);
        ASSERT_EQ(ring.ReadAudio(out.data(), c.readFirst), c.readFirst) << c.what;
        ring.WriteAudio(Ramp(70000, 30000).data(), 30000);
        EXPECT_EQ(ring.GetWritePosition(), 30000u) << c.what;
        EXPECT_EQ(ring.GetReadPosition(), c.expectRead) << c.what;
        EXPECT_EQ(ring.DataReady(1000000), c.ready) << c.what;
        const uint got = ring.ReadAudio(out.data(), 100000);
        ASSERT_EQ(got, c.ready) << c.what;
        // Whatever survived runs on without a gap to the newest value.
        for (uint i = 0; i < got; ++i)
            ASSERT_EQ(out[i], short((100000 - c.ready + i) % 30000)) << c.what << " " << i;
        EXPECT_EQ(ring.DataReady(10), 0u);
    }
    // More than the capacity at once keeps the newest two seconds.
    source.WriteAudio(Ramp(0, 100000).data(), 100000);
    EXPECT_EQ(source.DataReady(1000000), 88200u);
    std::vector<short> out(88200);
    ASSERT_EQ(source.ReadAudio(out.data(), 88200), 88200u);
    EXPECT_EQ(out[0], short(11800 % 30000));
    // A write into the gap of a wrapped ring that reaches unread values.
    WMVAudioDataSource ring(1, 100, 16); // 200 values
    ring.WriteAudio(Ramp(0, 150).data(), 150);
    ASSERT_EQ(ring.ReadAudio(out.data(), 100), 100u);
    ring.WriteAudio(Ramp(150, 60).data(), 60); // to the start: [100, 150) + [0, 60)
    ring.WriteAudio(Ramp(210, 60).data(), 60); // [60, 120) covers [100, 120)
    EXPECT_EQ(ring.DataReady(1000), 150u);
    ASSERT_EQ(ring.ReadAudio(out.data(), 1000), 150u);
    for (uint i = 0; i < 150; ++i)
        ASSERT_EQ(out[i], short(120 + i)) << i;
}

TEST_F(VideoStreamTest, PlayKeepsOneSecondOfSoundQueued)
{
    Video video;
    video.sound = true;
    video.channels = 1;
    video.rate = 1000;
    for (int i = 0; i < 5; ++i)
        video.Sound(uint64_t(i) * 4000000, Ramp(i * 400, 400));
    video.Frame(0, 400000, 1, [](int, int) { return 0u; });
    WMVStream stream;
    ASSERT_TRUE(Open(stream, video));
    AudioStreamInfo info;
    ASSERT_TRUE(stream.GetAudioInfo(&info));
    EXPECT_EQ(info.channels, 1u);
    EXPECT_EQ(info.sampleRate, 1000u);
    EXPECT_EQ(info.bitsPerSample, 16u);
    XAudioDataSource* audio = stream.CreateAudioDataSource();
    ASSERT_NE(audio, nullptr);
    Texture* texture = MakeTexture(4, 2);
    double current = 0.0;
    EXPECT_EQ(stream.Play(nullptr, &texture, audio, 0.0, current), VIDEO_FRAME);
    // Three chunks reach one second (1,000 values); the rest waits.
    EXPECT_EQ(audio->DataReady(5000), 1200u);
    std::vector<short> out(5000);
    ASSERT_EQ(audio->ReadAudio(out.data(), 700), 700u);
    EXPECT_EQ(stream.Play(nullptr, &texture, audio, 0.0, current), VIDEO_WAIT);
    EXPECT_EQ(audio->DataReady(5000), 1300u);
    ASSERT_EQ(audio->ReadAudio(out.data() + 700, 5000), 1300u);
    for (uint i = 0; i < 2000; ++i)
        ASSERT_EQ(out[i], short(i)) << i;
    audio->Release();
}

} // namespace
