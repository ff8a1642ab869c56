#include <gtest/gtest.h>

#include <filesystem>
#include <thread>
#include <unistd.h>
#include <utility>
#include <vector>

#include "files/qlr_ifilesystemposix.h"
#include "files/qlr_physfile.h"
#include "qlr_cachepage.h" // the pages' locks, from inside the library
#include "support/fs_fixture.h"
#include "support/log_capture.h"
#include "support/pak_writer.h"

using namespace qlr;

namespace {

constexpr int PAGE = PageCache::PAGE_SIZE;

// Records every page the cache asks the back end for.
class CountingFileSystem : public IFileSystemPosix {
public:
    explicit CountingFileSystem(int pages) : IFileSystemPosix(nullptr, false, pages) {}

    CachePage* RequestPage(PhysFile* file, int count, int pageOffset, int* index) override
    {
        requests.emplace_back(pageOffset, count);
        return IFileSystemPosix::RequestPage(file, count, pageOffset, index);
    }

    std::vector<std::pair<int, int>> requests; // (page offset, byte count)
};

// Reads its pages on the asking thread; notes for each page asked for
// whether it came back filled, with no read left queued.
class CallerReadsFileSystem : public IFileSystemPosix {
public:
    CallerReadsFileSystem() : IFileSystemPosix(nullptr, false, 64, PageReads::Caller) {}

    CachePage* RequestPage(PhysFile* file, int count, int pageOffset, int* index) override
    {
        CachePage* page = IFileSystemPosix::RequestPage(file, count, pageOffset, index);
        if (page)
            filled.push_back(page->request == nullptr && page->bytes == count);
        return page;
    }

    std::vector<bool> filled;
};

struct CacheTest : ::testing::Test {
    TempFolder dir;
    std::vector<unsigned char> data = pakw::Pattern(10 * PAGE + 100, 11);
    std::string path = dir / "data.bin";

    void SetUp() override { fsfix::WriteBytes(path, data); }

    std::vector<unsigned char> Slice(int offset, int count)
    {
        return std::vector<unsigned char>(data.begin() + offset, data.begin() + offset + count);
    }
};

} // namespace

TEST_F(CacheTest, ReadAheadHappensExactlyAtPageEnds)
{
    const int length = static_cast<int>(data.size());
    using Requests = std::vector<std::pair<int, int>>;
    struct Case {
        const char* what;
        int offset;
        int count;
        Requests expected;
    } cases[] = {
        {"inside the first page", 0, 1000, {{0, PAGE}}},
        {"ending one short of the page end", 10, PAGE - 11, {{0, PAGE}}},
        {"ending at the page end",
         0,
         PAGE,
         {{0, PAGE}, {PAGE, PAGE}, {2 * PAGE, PAGE}, {3 * PAGE, PAGE}, {4 * PAGE, PAGE}}},
        {"across a page end",
         PAGE - 10,
         20,
         {{0, PAGE}, {PAGE, PAGE}, {2 * PAGE, PAGE}, {3 * PAGE, PAGE}, {4 * PAGE, PAGE}}},
        {"the short last page", 10 * PAGE, 100, {{10 * PAGE, 100}}},
        {"nothing", 500, 0, {}},
        {"at the end", length, 10, {}},
        {"near the end, to the end", 9 * PAGE + 5, PAGE + 95, {{9 * PAGE, PAGE}, {10 * PAGE, 100}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CountingFileSystem fs(64);
        VFile* file = fs.GlobalOpen(path.c_str(), FILEMODE_READ | FILEMODE_NOPREREAD);
        ASSERT_NE(file, nullptr);
        EXPECT_TRUE(fs.requests.empty());
        std::vector<unsigned char> buffer(static_cast<size_t>(c.count) + 1);
        int expectedBytes = std::min(c.count, length - c.offset);
        EXPECT_EQ(file->Read(buffer.data(), c.offset, c.count), expectedBytes);
        buffer.resize(static_cast<size_t>(expectedBytes));
        EXPECT_EQ(buffer, Slice(c.offset, expectedBytes));
        EXPECT_EQ(fs.requests, c.expected);
        file->Close();
    }
}

TEST_F(CacheTest, OpeningPrereadsTheFirstPageAndCachedPagesAreNotRequestedAgain)
{
    CountingFileSystem fs(64);
    VFile* file = fs.GlobalOpen(path.c_str(), FILEMODE_READ);
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(fs.requests, (std::vector<std::pair<int, int>>{{0, PAGE}}));
    std::vector<unsigned char> buffer(3 * PAGE);
    ASSERT_EQ(file->Read(buffer.data(), 3 * PAGE), 3 * PAGE);
    EXPECT_EQ(buffer, Slice(0, 3 * PAGE));
    // Every page whose end the read reaches reads ahead the 4 after it:
    // pages 1 to 4 after page 0, 5 after page 1, 6 after page 2.
    std::vector<int> offsets;
    for (auto& r : fs.requests)
        offsets.push_back(r.first / PAGE);
    EXPECT_EQ(offsets, (std::vector<int>{0, 1, 2, 3, 4, 5, 6}));
    fs.requests.clear();
    ASSERT_EQ(file->Read(buffer.data(), PAGE), PAGE);
    buffer.resize(PAGE);
    EXPECT_EQ(buffer, Slice(3 * PAGE, PAGE));
    // Page 3 was cached; reaching its end reads ahead page 7 only.
    EXPECT_EQ(fs.requests, (std::vector<std::pair<int, int>>{{7 * PAGE, PAGE}}));
    file->Close();
}

TEST_F(CacheTest, ReadsOnTheAskingThreadFillEachPageBeforeItsRequestReturns)
{
    CallerReadsFileSystem fs;
    VFile* file = fs.GlobalOpen(path.c_str(), FILEMODE_READ);
    ASSERT_NE(file, nullptr);
    const int length = static_cast<int>(data.size());
    std::vector<unsigned char> buffer(data.size());
    ASSERT_EQ(file->Read(buffer.data(), length), length);
    EXPECT_EQ(buffer, data);
    ASSERT_FALSE(fs.filled.empty());
    EXPECT_EQ(fs.filled, std::vector<bool>(fs.filled.size(), true));
    file->Close();
}

TEST_F(CacheTest, AReadAheadPageAtTheFileLengthIsRequestedEmpty)
{
    std::vector<unsigned char> two = pakw::Pattern(2 * PAGE, 3);
    fsfix::WriteBytes(dir / "two.bin", two);
    CountingFileSystem fs(16);
    VFile* file = fs.GlobalOpen((dir / "two.bin").c_str(), FILEMODE_READ | FILEMODE_NOPREREAD);
    std::vector<unsigned char> buffer(PAGE);
    ASSERT_EQ(file->Read(buffer.data(), PAGE, PAGE), PAGE);
    EXPECT_EQ(fs.requests, (std::vector<std::pair<int, int>>{{PAGE, PAGE}, {2 * PAGE, 0}}));
    EXPECT_EQ(file->Read(buffer.data(), 2 * PAGE, 1), 0);
    file->Close();
}

TEST_F(CacheTest, EvictionTakesTheOldestUnlockedPageAndLeavesItsFile)
{
    fsfix::WriteBytes(dir / "other.bin", pakw::Pattern(4 * PAGE, 5));
    CountingFileSystem fs(4);
    auto* a = static_cast<PhysFile*>(fs.GlobalOpen(path.c_str(), FILEMODE_READ | FILEMODE_NOPREREAD));
    auto* b = static_cast<PhysFile*>(fs.GlobalOpen((dir / "other.bin").c_str(), FILEMODE_READ | FILEMODE_NOPREREAD));
    unsigned char buffer[100];
    // a takes pages at 0, 1, 2 and 3 (in that order, without read-ahead).
    for (int page = 0; page < 4; ++page)
        ASSERT_EQ(a->Read(buffer, page * PAGE, 100), 100);
    EXPECT_EQ(a->GetPages().Count(), 4u);
    // b's first page evicts a's oldest (offset 0), the next one a's page 1.
    ASSERT_EQ(b->Read(buffer, 0, 100), 100);
    ASSERT_EQ(b->Read(buffer, PAGE, 100), 100);
    ASSERT_EQ(a->GetPages().Count(), 2u);
    EXPECT_EQ(a->GetPages()[0].key, 2 * PAGE);
    EXPECT_EQ(a->GetPages()[1].key, 3 * PAGE);
    // Re-reading a's first page takes it back and evicts a's page 2.
    fs.requests.clear();
    ASSERT_EQ(a->Read(buffer, 0, 100), 100);
    EXPECT_EQ(std::vector<unsigned char>(buffer, buffer + 100), Slice(0, 100));
    EXPECT_EQ(fs.requests.size(), 1u);
    EXPECT_EQ(a->GetPages()[0].key, 0);
    EXPECT_EQ(a->GetPages()[1].key, 3 * PAGE);
    // A locked page is passed over: the oldest now is a's page 3, then b's 0.
    CachePage* held = a->GetPages()[1].value;
    held->lock.store(1);
    ASSERT_EQ(a->Read(buffer, 5 * PAGE, 100), 100);
    EXPECT_EQ(a->GetPages().Count(), 3u);
    ASSERT_EQ(b->GetPages().Count(), 1u);
    EXPECT_EQ(b->GetPages()[0].key, PAGE);
    held->lock.store(0);
    a->Close();
    b->Close();
}

TEST_F(CacheTest, AReaderWaitsWhileEveryPageIsLocked)
{
    CountingFileSystem fs(2);
    auto* a = static_cast<PhysFile*>(fs.GlobalOpen(path.c_str(), FILEMODE_READ | FILEMODE_NOPREREAD));
    unsigned char buffer[100];
    ASSERT_EQ(a->Read(buffer, 0, 100), 100);
    ASSERT_EQ(a->Read(buffer, PAGE, 100), 100);
    CachePage* first = a->GetPages()[0].value;
    CachePage* second = a->GetPages()[1].value;
    first->lock.store(1);
    second->lock.store(1);
    auto* b = static_cast<PhysFile*>(fs.GlobalOpen(path.c_str(), FILEMODE_READ | FILEMODE_NOPREREAD));
    int got = 0;
    std::thread reader([&] { got = b->Read(buffer, 7 * PAGE, 100); });
    // The reader spins until a page comes free; whenever that is, it gets it.
    second->lock.store(0);
    reader.join();
    EXPECT_EQ(got, 100);
    EXPECT_EQ(std::vector<unsigned char>(buffer, buffer + 100), Slice(7 * PAGE, 100));
    first->lock.store(0);
    EXPECT_EQ(b->GetPages()[0].value, second);
    a->Close();
    b->Close();
}

TEST_F(CacheTest, SequentialReadsOfAllSizesMatchTheFile)
{
    CountingFileSystem fs(8);
    for (int step : {1, 100, 4095, PAGE - 1, PAGE, PAGE + 1, 3 * PAGE + 7}) {
        SCOPED_TRACE(step);
        VFile* file = fs.GlobalOpen(path.c_str(), FILEMODE_READ);
        std::vector<unsigned char> all;
        std::vector<unsigned char> buffer(static_cast<size_t>(step));
        for (int n; (n = file->Read(buffer.data(), step)) > 0;)
            all.insert(all.end(), buffer.begin(), buffer.begin() + n);
        EXPECT_TRUE(file->IsEOF());
        EXPECT_EQ(all, data);
        file->Close();
    }
}

TEST_F(CacheTest, ThreadsReadingAtOnceShareASmallCache)
{
    // Two plain files and two entries of one archive, each read by its own
    // thread through a cache too small for all of them: pages are evicted
    // while others' reads are still running, and every byte must still come
    // out right.
    std::vector<unsigned char> other = pakw::Pattern(7 * PAGE + 3, 21);
    fsfix::WriteBytes(dir / "other.bin", other);
    pakw::PakWriter writer;
    writer.Add("stored.bin", data, false);
    writer.Add("packed.bin", other, true);
    fsfix::WriteBytes(dir / "a.pak", writer.Finish());
    CountingFileSystem fs(6);
    ASSERT_TRUE(fs.Add((dir / "a.pak").c_str(), 1, "pak", 0));
    ASSERT_TRUE(fs.Add(dir.Path().c_str(), 1, "dir", 1));

    struct Job {
        const char* name;
        const std::vector<unsigned char>* expected;
        int step;
        bool ok = false;
    } jobs[] = {
        {"data.bin", &data, 5000},
        {"other.bin", &other, PAGE + 17},
        {"stored.bin", &data, 777},
        {"packed.bin", &other, 3 * PAGE},
    };
    std::vector<std::thread> threads;
    for (Job& job : jobs) {
        VFile* file = fs.Open(job.name, FILEMODE_READ);
        ASSERT_NE(file, nullptr) << job.name;
        threads.emplace_back([&job, file] {
            bool ok = true;
            for (int round = 0; round < 3 && ok; ++round) {
                file->Seek(0, SEEK_FROM_START);
                std::vector<unsigned char> all;
                std::vector<unsigned char> buffer(static_cast<size_t>(job.step));
                for (int n; (n = file->Read(buffer.data(), job.step)) > 0;)
                    all.insert(all.end(), buffer.begin(), buffer.begin() + n);
                ok = all == *job.expected;
            }
            job.ok = ok;
            file->Close();
        });
    }
    for (std::thread& t : threads)
        t.join();
    for (const Job& job : jobs)
        EXPECT_TRUE(job.ok) << job.name;
}

TEST_F(CacheTest, LoadOfAFileThatShrankReportsWhatWasRead)
{
    // The file loses its tail between the open and the first page read.
    class Shrinking : public IFileSystemPosix {
    public:
        explicit Shrinking(std::string p) : IFileSystemPosix(nullptr, false, 64), path(std::move(p)) {}
        CachePage* RequestPage(PhysFile* file, int count, int pageOffset, int* index) override
        {
            if (!shrunk) {
                shrunk = true;
                EXPECT_EQ(::truncate(path.c_str(), 100), 0);
            }
            return IFileSystemPosix::RequestPage(file, count, pageOffset, index);
        }
        std::string path;
        bool shrunk = false;
    } fs(path);
    ASSERT_TRUE(fs.Add(dir.Path().c_str(), 1, "data", 0));

    void* loaded = nullptr;
    int size = -1;
    ASSERT_EQ(fs.Load("data.bin", &loaded, &size, true), 1);
    EXPECT_TRUE(fs.shrunk);
    EXPECT_EQ(size, 100);
    EXPECT_EQ(static_cast<char*>(loaded)[size], 0);
    EXPECT_EQ(std::vector<unsigned char>(static_cast<unsigned char*>(loaded),
                                         static_cast<unsigned char*>(loaded) + size),
              Slice(0, 100));
    fs.UnloadFile(loaded);
}

TEST_F(CacheTest, DirectReadsGiveTheFileBytesWithoutPages)
{
    const int length = static_cast<int>(data.size());
    struct Case {
        const char* what;
        int offset;
        int count;
        int expected;
    } cases[] = {
        {"the whole file", 0, length, length},
        {"across page ends", PAGE - 10, 2 * PAGE + 20, 2 * PAGE + 20},
        {"past the end", 9 * PAGE, 4 * PAGE, PAGE + 100},
        {"at the end", length, 10, 0},
        {"nothing", 5, 0, 0},
        {"a negative offset", -1, 10, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CountingFileSystem fs(4);
        VFile* file = fs.GlobalOpen(path.c_str(), FILEMODE_READ | FILEMODE_DIRECT);
        ASSERT_NE(file, nullptr);
        std::vector<unsigned char> buffer(static_cast<size_t>(c.count) + 1);
        ASSERT_EQ(file->Read(buffer.data(), c.offset, c.count), c.expected);
        buffer.resize(static_cast<size_t>(c.expected));
        if (c.expected) {
            EXPECT_EQ(buffer, Slice(c.offset, c.expected));
        }
        EXPECT_TRUE(fs.requests.empty());
        EXPECT_EQ(static_cast<PhysFile*>(file)->GetPages().Count(), 0u);
        file->Close();
    }

    // Reads by position go on from where the last one stopped; a file that
    // lost its tail after the open gives what it still has.
    CountingFileSystem fs(4);
    VFile* file = fs.GlobalOpen(path.c_str(), FILEMODE_READ | FILEMODE_DIRECT);
    ASSERT_NE(file, nullptr);
    std::vector<unsigned char> buffer(PAGE);
    ASSERT_EQ(file->Read(buffer.data(), 60), 60);
    ASSERT_EQ(file->Read(buffer.data(), 40), 40);
    buffer.resize(40);
    EXPECT_EQ(buffer, Slice(60, 40));
    ASSERT_EQ(::truncate(path.c_str(), 150), 0);
    buffer.assign(PAGE, 0);
    EXPECT_EQ(file->Read(buffer.data(), PAGE), 50);
    buffer.resize(50);
    EXPECT_EQ(buffer, Slice(100, 50));
    file->Close();
    EXPECT_TRUE(fs.requests.empty());
}

TEST_F(CacheTest, UnsizedReadsLearnTheLengthWhereTheyEnd)
{
    // Opened without a status query, the file takes its length from the
    // first read that ends short of its count; otherwise it asks the status
    // when the length is wanted. The file grows after the read, so the
    // length answered shows which of the two it came from.
    const int length = static_cast<int>(data.size());
    const uint mode = FILEMODE_READ | FILEMODE_DIRECT | FILEMODE_UNSIZED;
    struct Case {
        const char* what;
        int offset;
        int count;
        int expected;
        int lengthAfterGrowth;
    } cases[] = {
        {"a read ending short: the end it met", 100, length, length - 100, length},
        {"a read filling its count: the status", 0, 1000, 1000, length + 50},
        {"nothing past the end: the status", length + 10, 10, 0, length + 50},
        {"a read of the last byte exactly: the status", length - 1, 1, 1, length + 50},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fsfix::WriteBytes(path, data);
        CountingFileSystem fs(4);
        VFile* file = fs.GlobalOpen(path.c_str(), mode);
        ASSERT_NE(file, nullptr);
        std::vector<unsigned char> buffer(static_cast<size_t>(c.count));
        ASSERT_EQ(file->Read(buffer.data(), c.offset, c.count), c.expected);
        buffer.resize(static_cast<size_t>(c.expected));
        if (c.expected) {
            EXPECT_EQ(buffer, Slice(c.offset, c.expected));
        }
        std::vector<unsigned char> grown = data;
        grown.resize(data.size() + 50, 0x77);
        fsfix::WriteBytes(path, grown);
        EXPECT_EQ(file->GetLength(), c.lengthAfterGrowth);
        // From then on reads stop at that length, as a sized file's do.
        unsigned char byte = 0;
        EXPECT_EQ(file->Read(&byte, c.lengthAfterGrowth, 1), 0);
        EXPECT_TRUE(fs.requests.empty());
        file->Close();
    }

    // An empty file ends at 0 with its first read; a sequential read of a
    // file stops at its end; the mounts resolve names without regard to
    // case as for every open; a missing file does not open.
    const std::string empty = dir / "empty.bin";
    fsfix::WriteBytes(empty, {});
    IFileSystemPosix fs(nullptr, false, 4);
    VFile* file = fs.GlobalOpen(empty.c_str(), mode);
    ASSERT_NE(file, nullptr);
    unsigned char byte = 0;
    EXPECT_EQ(file->Read(&byte, 0, 1), 0);
    fsfix::WriteBytes(empty, {1, 2, 3});
    EXPECT_EQ(file->GetLength(), 0);
    file->Close();

    fsfix::WriteBytes(path, data);
    ASSERT_TRUE(fs.Add(dir.Path().c_str(), 1, "data", 0));
    file = fs.Open("$data:DATA.BIN", mode);
    ASSERT_NE(file, nullptr);
    std::vector<unsigned char> buffer(static_cast<size_t>(length) + 10);
    EXPECT_EQ(file->Read(buffer.data(), length - 30), length - 30);
    EXPECT_EQ(file->Read(buffer.data(), 100), 30);
    buffer.resize(30);
    EXPECT_EQ(buffer, Slice(length - 30, 30));
    EXPECT_TRUE(file->IsEOF());
    EXPECT_EQ(file->GetLength(), length);
    file->Close();
    EXPECT_EQ(fs.Open("$data:missing.bin", mode), nullptr);
}

TEST(CacheLimits, AnUnsizedDirectoryOpensButHasNoLengthNorBytes)
{
    // Without the status query a directory opens; it reads nothing and has
    // no length, quietly, where a sized open refuses it.
    TempFolder dir;
    std::filesystem::create_directories(dir / "folder.bin");
    IFileSystemPosix fs(nullptr, false, 4);
    LogCapture log;
    EXPECT_EQ(fs.GlobalOpen((dir / "folder.bin").c_str(), FILEMODE_READ | FILEMODE_DIRECT), nullptr);
    for (bool lengthFirst : {false, true}) {
        VFile* file = fs.GlobalOpen((dir / "folder.bin").c_str(), FILEMODE_READ | FILEMODE_DIRECT | FILEMODE_UNSIZED);
        ASSERT_NE(file, nullptr);
        if (lengthFirst) {
            EXPECT_EQ(file->GetLength(), -1);
        }
        unsigned char bytes[16];
        EXPECT_EQ(file->Read(bytes, 0, 16), 0);
        EXPECT_EQ(file->GetLength(), -1);
        file->Close();
    }
    EXPECT_TRUE(log.lines.empty());
}

TEST(CacheLimits, FilesEndingInTheLastPageOfTheOffsetRangeReadToTheirEnd)
{
    // A sparse file of the greatest length a file may have: its last page
    // ends past the 32-bit offsets, and reading it (with read-ahead) must
    // neither overflow nor miss its bytes.
    TempFolder dir;
    std::string path = dir / "huge.bin";
    {
        std::ofstream out(path, std::ios::binary);
        out.seekp(0x7FFFFFFE);
        out.put('z');
    }
    ASSERT_EQ(std::filesystem::file_size(path), 0x7FFFFFFFu);
    CountingFileSystem fs(16);
    VFile* file = fs.GlobalOpen(path.c_str(), FILEMODE_READ | FILEMODE_NOPREREAD);
    ASSERT_NE(file, nullptr);
    char buffer[4] = {};
    const int lastPage = 0x7FFFFFFF / PAGE * PAGE;
    EXPECT_EQ(file->Read(buffer, 0x7FFFFFFE, 4), 1);
    EXPECT_EQ(buffer[0], 'z');
    // Ending exactly at a page end reads ahead, but never past the last page.
    EXPECT_EQ(file->Read(buffer, lastPage - 2, 2), 2);
    for (const auto& [offset, count] : fs.requests) {
        EXPECT_GE(offset, 0);
        EXPECT_LE(offset, lastPage);
        EXPECT_EQ(count, offset == lastPage ? 0x7FFFFFFF - lastPage : PAGE);
    }
    file->Close();
}
