// The self-playing match: its frame-time figures, the minutes its start
// parameter asks for, and the game program playing a short match twice
// with the same seed, which must log the same minutes, the same end and
// the same save body.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

#include <sys/wait.h>

#include "ZeveDed/Session/FrameTimeStats.h"
#include "ZeveDed/Session/MatchRun.h"
#include "support/temp_folder.h"

namespace fs = std::filesystem;

TEST(MatchRunTest, FrameTimesTellNearestRankPercentiles)
{
    FrameTimeStats none;
    EXPECT_EQ(none.Median(), 0.0);
    EXPECT_EQ(none.Percentile(0.99), 0.0);
    EXPECT_EQ(none.Slowest(), 0.0);

    // 1..100 in a shuffled order: the nearest rank of each share.
    FrameTimeStats times;
    for (int i = 0; i < 100; ++i)
        times.Add(double((i * 37) % 100 + 1));
    struct Case {
        double share;
        double expected;
    };
    const Case cases[] = {{0.0, 1.0},   {0.01, 1.0},  {0.5, 50.0}, {0.505, 51.0},
                          {0.99, 99.0}, {1.0, 100.0}, {2.0, 100.0}, {-1.0, 1.0},
                          {std::numeric_limits<double>::quiet_NaN(), 100.0}};
    for (const Case& c : cases)
        EXPECT_EQ(times.Percentile(c.share), c.expected) << "share " << c.share;
    EXPECT_EQ(times.Median(), 50.0);
    EXPECT_EQ(times.Slowest(), 100.0);
    EXPECT_EQ(times.Total(), 5050.0);

    // One slow frame among many: the median and p99 stay, the slowest
    // shows it.
    FrameTimeStats spike;
    for (int i = 0; i < 199; ++i)
        spike.Add(2.0);
    spike.Add(500.0);
    EXPECT_EQ(spike.Median(), 2.0);
    EXPECT_EQ(spike.Percentile(0.99), 2.0);
    EXPECT_EQ(spike.Slowest(), 500.0);
}

TEST(MatchRunTest, TheParameterGivesMinutesAboveZeroElseTheDefault)
{
    struct Case {
        const char* value;
        int minutes;
    };
    const Case cases[] = {{nullptr, 10}, {"", 10},  {"2", 2},     {"60", 60},          {"0", 10},
                          {"-3", 10},    {"2x", 10}, {"x", 10},   {"99999999999", 10}, {"35791394", 35791394},
                          {"35791395", 10}};
    for (const Case& c : cases)
        EXPECT_EQ(MatchRun::MinutesOf(c.value), c.minutes) << (c.value ? c.value : "(none)");
}

namespace {

struct ProcessRun {
    int code = 0;
    std::string output;
};

ProcessRun RunGame(const std::string& root, const std::string& home, const std::string& args)
{
    const std::string command = "cd '" + root + "' && HOME='" + home + "' TIDEGAME_ROOT='" + root + "' '" +
                                TIDEGAME_DIR + "/Tidegame' " + args + " 2>&1";
    ProcessRun run;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe)
        return run;
    char buffer[4096];
    size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0)
        run.output.append(buffer, n);
    const int status = pclose(pipe);
    run.code = WIFEXITED(status) ? static_cast<signed char>(WEXITSTATUS(status)) : 1000;
    return run;
}

// The match's lines that follow from the game alone: its minutes, its end
// and its save (its speed and times are the machine's).
std::vector<std::string> MatchLines(const std::string& output)
{
    std::vector<std::string> lines;
    std::istringstream in(output);
    for (std::string line; std::getline(in, line);)
        if (line.rfind("Match minute ", 0) == 0 || line.rfind("Match end ", 0) == 0 ||
            line.rfind("Match save: ", 0) == 0)
            lines.push_back(line);
    return lines;
}

} // namespace

TEST(MatchRunTest, TwoMatchesWithTheSameSeedLogTheSameMinutesEndAndSave)
{
    TempFolder folder;
    const std::string root = folder.Path() + "/root";
    fs::copy(TIDEGAME_DIR, root, fs::copy_options::recursive);
    fs::remove(root + "/Tidegame");
    const std::string args = "Test.ent -nosplash -nowaitres 1 -match 2 -seed 11";
    std::vector<std::string> runs[2];
    for (int i = 0; i < 2; ++i) {
        const std::string home = folder.Path() + "/home" + std::to_string(i);
        fs::create_directories(home);
        const ProcessRun run = RunGame(root, home, args);
        ASSERT_EQ(run.code, 0) << run.output;
        EXPECT_NE(run.output.find("Match: 2 game minutes at 16.667 ms a frame, 3 players: Neutral, Me (AI), Enemy (AI)"),
                  std::string::npos)
            << run.output;
        EXPECT_NE(run.output.find("Match times, physics: median "), std::string::npos) << run.output;
        runs[i] = MatchLines(run.output);
    }
    // Two minutes of three players, the end by the time limit, the save.
    ASSERT_EQ(runs[0].size(), 2u * 3u + 2u);
    std::size_t at = 0;
    for (const char* minute : {"1", "2"})
        for (const char* player : {"Neutral", "Me", "Enemy"}) {
            const std::string head = std::string("Match minute ") + minute + " " + player + ": ";
            EXPECT_EQ(runs[0][at++].rfind(head, 0), 0u) << head;
        }
    EXPECT_EQ(runs[0][6].rfind("Match end at minute 2 by the time limit: winner none; end-of-match state 0 (running)", 0),
              0u)
        << runs[0][6];
    EXPECT_EQ(runs[0][7].rfind("Match save: ", 0), 0u);
    EXPECT_EQ(runs[0], runs[1]);
}
