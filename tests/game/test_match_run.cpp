// The self-playing match: its frame-time figures, the minutes its start
// parameter asks for, and the game program playing a short match twice
// with the same seed, which must log the same minutes and the same end.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <filesystem>
#include <limits>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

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
    const Case cases[] = {{0.0, 1.0},    {0.01, 1.0},  {0.5, 50.0},
                          {0.505, 51.0}, {0.99, 99.0}, {1.0, 100.0},
                          {2.0, 100.0},  {-1.0, 1.0},  {std::numeric_limits<double>::quiet_NaN(), 100.0}};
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
    const Case cases[] = {{nullptr, 10},   {"", 10},   {"2", 2},  {"60", 60},          {"0", 10},
                          {"-3", 10},      {"2x", 10}, {"x", 10}, {"99999999999", 10}, {"35791394", 35791394},
                          {"35791395", 10}};
    for (const Case& c : cases)
        EXPECT_EQ(MatchRun::MinutesOf(c.value), c.minutes) << (c.value ? c.value : "(none)");
}

namespace {

std::string ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The match's lines that follow from the game's state: its minutes and its
// end (its speed and times are the machine's). The shots are left out of
// the minutes: on a loaded machine the AI's path searches finish in other
// updates, and the fights' bursts differ by a few shots.
std::vector<std::string> MatchLines(const std::string& output)
{
    static const std::regex shots(", [0-9]+ shots,");
    std::vector<std::string> lines;
    std::istringstream in(output);
    for (std::string line; std::getline(in, line);)
        if (line.rfind("Match minute ", 0) == 0)
            lines.push_back(std::regex_replace(line, shots, ", _ shots,"));
        else if (line.rfind("Match end ", 0) == 0)
            lines.push_back(line);
    return lines;
}

} // namespace

TEST(MatchRunTest, TwoMatchesWithTheSameSeedLogTheSameMinutesAndEnd)
{
    // Two game minutes at a twentieth of a second (the same code path as
    // the sixtieth the match takes by default, in fewer frames), both
    // programs at once, each with a home of its own.
    TempFolder folder;
    const std::string root = folder.Path() + "/root";
    fs::copy(TIDEGAME_DIR, root, fs::copy_options::recursive);
    fs::remove(root + "/Tidegame");
    std::string command = "cd '" + root + "' && (";
    for (int i = 0; i < 2; ++i) {
        const std::string home = folder.Path() + "/home" + std::to_string(i);
        fs::create_directories(home);
        command += "(HOME='" + home + "' TIDEGAME_ROOT='" + root + "' '" + TIDEGAME_DIR +
                   "/Tidegame' Test.ent -nosplash -nowaitres 1 -match 2 -seed 11 -timeslice 50 > '" + home +
                   "/out.log' 2>&1; echo $? > '" + home + "/code') & ";
    }
    command += "wait)";
    ASSERT_EQ(std::system(command.c_str()), 0);
    std::vector<std::string> runs[2];
    for (int i = 0; i < 2; ++i) {
        const std::string home = folder.Path() + "/home" + std::to_string(i);
        const std::string output = ReadFile(home + "/out.log");
        ASSERT_EQ(ReadFile(home + "/code"), "0\n") << output;
        EXPECT_NE(output.find("Match: 2 game minutes at 50.000 ms a frame, 3 players: Neutral (AI), Me (AI), "
                              "Enemy (AI)\n"),
                  std::string::npos)
            << output;
        EXPECT_NE(output.find("Match save: "), std::string::npos) << output;
        EXPECT_EQ(output.find(" 0 shots, 1 kills"), std::string::npos) << "the sides that fought fired";
        for (const char* step : {"frame", "AI", "navigation", "physics"})
            EXPECT_NE(output.find(std::string("Match times, ") + step + ": median "), std::string::npos) << step;
        runs[i] = MatchLines(output);
    }
    // Two minutes of three players, the end by the time limit.
    ASSERT_EQ(runs[0].size(), 2u * 3u + 1u);
    std::size_t at = 0;
    for (const char* minute : {"1", "2"})
        for (const char* player : {"Neutral", "Me", "Enemy"}) {
            const std::string head = std::string("Match minute ") + minute + " " + player + ": ";
            EXPECT_EQ(runs[0][at++].rfind(head, 0), 0u) << head;
        }
    EXPECT_EQ(
        runs[0][6].rfind("Match end at minute 2 by the time limit: winner none; end-of-match state 0 (running)", 0),
        0u)
        << runs[0][6];
    // The sides fought: the duel's kill and loss each, and the second side
    // lost the skirmish's quarry to the first.
    EXPECT_NE(runs[0][4].find(", 2 kills, 1 lost"), std::string::npos) << runs[0][4];
    EXPECT_NE(runs[0][5].find(", 1 kills, 2 lost"), std::string::npos) << runs[0][5];
    EXPECT_EQ(runs[0], runs[1]);
}
