// The self-playing match: its frame-time figures, the minutes and the break
// its start parameters ask for, and the game program playing short matches:
// twice with the same seed and once without the break, which must log the
// same minutes, end and save; a new program going on from the match's save;
// a broken save, a script error in an AI handler and a bad parameter told.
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
#include <utility>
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

TEST(MatchRunTest, TheBreakIsTheHalfOrAMinuteOfTheMatch)
{
    struct Case {
        const char* value;
        int minutes;
        int minute;
    };
    const Case cases[] = {{nullptr, 10, 5}, {"", 2, 1}, {nullptr, 1, 0}, {"0", 2, 0}, {"2", 2, 2},
                          {"3", 2, -1},     {"-1", 2, -1}, {"1x", 2, -1}, {" 1", 2, -1}, {"99999999999", 2, -1}};
    for (const Case& c : cases)
        EXPECT_EQ(MatchRun::BreakMinuteOf(c.value, c.minutes), c.minute)
            << (c.value ? c.value : "(none)") << " of " << c.minutes;
    bool valid = false;
    EXPECT_EQ(MatchRun::MinutesOf("2", &valid), 2);
    EXPECT_TRUE(valid);
    EXPECT_EQ(MatchRun::MinutesOf(nullptr, &valid), 10);
    EXPECT_TRUE(valid) << "no number asks for the default";
    for (const char* bad : {"0", "x", "-3", "+2"}) {
        EXPECT_EQ(MatchRun::MinutesOf(bad, &valid), 10) << bad;
        EXPECT_FALSE(valid) << bad;
    }
}

namespace {

std::string ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The match's lines that follow from the game's state: its minutes and its
// end (its speed and times are the machine's).
std::vector<std::string> MatchLines(const std::string& output)
{
    std::vector<std::string> lines;
    std::istringstream in(output);
    for (std::string line; std::getline(in, line);)
        if (line.rfind("Match minute ", 0) == 0 || line.rfind("Match end ", 0) == 0 ||
            line.rfind("Match saved ", 0) == 0 || line.rfind("Match reloaded ", 0) == 0 ||
            line.rfind("Match goes on ", 0) == 0)
            lines.push_back(line);
    return lines;
}

// The line that tells the final save's size and hash; empty without one.
std::string FinalSaveLine(const std::string& output)
{
    static const std::regex save("(^|\n)(Match save: [0-9]+ bytes, hash [0-9a-f]{16})(\n|$)");
    std::smatch match;
    return std::regex_search(output, match, save) ? match[2].str() : std::string();
}

// The line without its save's size and hash.
std::string WithoutBody(const std::string& line)
{
    static const std::regex body(": [0-9]+ bytes, hash [0-9a-f]{16}$");
    return std::regex_replace(line, body, ": _");
}

// What a minute's line tells a side holds: its units, islands, buildings
// and resources.
std::string Holdings(const std::string& line)
{
    static const std::regex holdings(
        "^Match minute [0-9]+ ([A-Za-z]+): ([0-9]+ units, [0-9]+ islands, [0-9]+ buildings), .*, (resources [0-9.]+), .*$");
    std::smatch match;
    return std::regex_match(line, match, holdings) ? match[1].str() + ": " + match[2].str() + ", " + match[3].str()
                                                   : "(no minute line) " + line;
}

// The game program on a copy of its data root, several at once, each with
// a home of its own (a match's save lies there).
class MatchPrograms {
public:
    MatchPrograms() : m_root(m_folder.Path() + "/root")
    {
        fs::copy(TIDEGAME_DIR, m_root, fs::copy_options::recursive);
        fs::remove(m_root + "/Tidegame");
    }
    std::string Home(const std::string& name) const { return m_folder.Path() + "/" + name; }
    // The data root the programs run on (a copy of the game's).
    const std::string& Root() const { return m_root; }
    // Runs each (home, parameters) at once; false unless all ran.
    bool Run(const std::vector<std::pair<std::string, std::string>>& runs)
    {
        std::string command = "cd '" + m_root + "' && (";
        for (const auto& [name, params] : runs) {
            const std::string home = Home(name);
            fs::create_directories(home);
            command += "(HOME='" + home + "' TIDEGAME_ROOT='" + m_root + "' '" + TIDEGAME_DIR +
                       "/Tidegame' Test.ent -nosplash -nowaitres 1 " + params + " > '" + home +
                       "/out.log' 2>&1; echo $? > '" + home + "/code') & ";
        }
        command += "wait)";
        return std::system(command.c_str()) == 0;
    }
    std::string Output(const std::string& name) const { return ReadFile(Home(name) + "/out.log"); }
    std::string Code(const std::string& name) const { return ReadFile(Home(name) + "/code"); }
    // The match's save under the home, or empty.
    std::string SaveOf(const std::string& name) const
    {
        for (const auto& entry : fs::recursive_directory_iterator(Home(name)))
            if (entry.path().filename() == std::string(MatchRun::SaveName) + ".save")
                return entry.path().string();
        return {};
    }

private:
    TempFolder m_folder;
    std::string m_root;
};

const char* const kMatch = "-match 2 -seed 11 -timeslice 200";

} // namespace

TEST(MatchRunTest, TwoMatchesWithTheSameSeedPlayAlikeAndANewProgramGoesOnFromTheirSave)
{
    // Two game minutes at the world's longest step, a tenth of a second
    // (the engine's slice of a fifth is held to it; the same code path as
    // the sixtieth the match takes by default, in fewer frames), twice at
    // once, each saving and loading again at minute 1.
    MatchPrograms programs;
    ASSERT_TRUE(programs.Run(
        {{"first", kMatch}, {"second", kMatch}, {"unbroken", std::string(kMatch) + " -matchbreak 0"}}));
    std::vector<std::string> runs[2];
    std::string finalSaves[2];
    const char* const names[2] = {"first", "second"};
    for (int i = 0; i < 2; ++i) {
        const std::string output = programs.Output(names[i]);
        ASSERT_EQ(programs.Code(names[i]), "0\n") << output;
        EXPECT_NE(output.find("Match: 2 game minutes at 100.000 ms a frame, 3 players: Neutral (AI), Me (AI), "
                              "Enemy (AI)\n"),
                  std::string::npos)
            << output;
        EXPECT_EQ(output.find("!!! Match"), std::string::npos) << output;
        EXPECT_EQ(output.find("!!! Start parameter"), std::string::npos) << output;
        EXPECT_NE(output.find("\nMatch save: "), std::string::npos) << output;
        EXPECT_EQ(output.find(" 0 shots, 1 kills"), std::string::npos) << "the sides that fought fired";
        for (const char* step : {"frame", "AI", "navigation", "physics"})
            EXPECT_NE(output.find(std::string("Match times, ") + step + ": median "), std::string::npos) << step;
        runs[i] = MatchLines(output);
        finalSaves[i] = FinalSaveLine(output);
    }
    // Two minutes of three players, the save and the load between them,
    // the end by the time limit.
    ASSERT_EQ(runs[0].size(), 2u * 3u + 2u + 1u) << ::testing::PrintToString(runs[0]);
    std::size_t at = 0;
    for (const char* minute : {"1", "2"}) {
        for (const char* player : {"Neutral", "Me", "Enemy"}) {
            const std::string head = std::string("Match minute ") + minute + " " + player + ": ";
            EXPECT_EQ(runs[0][at++].rfind(head, 0), 0u) << head;
        }
        if (minute == std::string("1")) {
            EXPECT_EQ(WithoutBody(runs[0][at++]), "Match saved at minute 1 as \"match\": _");
            EXPECT_EQ(WithoutBody(runs[0][at++]), "Match reloaded at minute 1 from \"match\": _");
        }
    }
    EXPECT_EQ(runs[0][at].rfind("Match end at minute 2 by the time limit: winner none; end-of-match state 0 (running)", 0),
              0u)
        << runs[0][at];
    // The sides fought, and the scores are kept through the load: the duel's
    // kill and loss each, and the second side lost the skirmish's quarry to
    // the first.
    EXPECT_NE(runs[0][6].find(", 2 kills, 1 lost"), std::string::npos) << runs[0][6];
    EXPECT_NE(runs[0][7].find(", 1 kills, 2 lost"), std::string::npos) << runs[0][7];
    // Both programs ran at once, on a machine busy with them: every minute
    // (the shots too), the save at the break with its hash, and the final
    // save byte for byte.
    EXPECT_EQ(runs[0], runs[1]);
    EXPECT_FALSE(finalSaves[0].empty());
    EXPECT_EQ(finalSaves[0], finalSaves[1]);

    // A new program loads the first one's save and plays minute 2 from it.
    const std::string save = programs.SaveOf("first");
    ASSERT_FALSE(save.empty()) << "the match's save lies in its home";
    const fs::path target = fs::path(programs.Home("loading")) / fs::relative(save, programs.Home("first"));
    fs::create_directories(target.parent_path());
    fs::copy_file(save, target);
    ASSERT_TRUE(programs.Run({{"loading", std::string(kMatch) + " -load match"}}));
    const std::string output = programs.Output("loading");
    ASSERT_EQ(programs.Code("loading"), "0\n") << output;
    const std::vector<std::string> loading = MatchLines(output);
    ASSERT_EQ(loading.size(), 1u + 3u + 1u) << output;
    EXPECT_EQ(loading[0], "Match goes on from minute 1 of its save");
    at = 1;
    for (const char* player : {"Neutral", "Me", "Enemy"}) {
        const std::string head = std::string("Match minute 2 ") + player + ": ";
        EXPECT_EQ(loading[at++].rfind(head, 0), 0u) << head;
    }
    EXPECT_EQ(loading[4].rfind("Match end at minute 2 by the time limit: ", 0), 0u) << loading[4];
    // What each side holds at minute 2 comes from the save, as in the match
    // that saved it, and so do its production's deliveries and its kills and
    // losses, which the save keeps. A match played through without a break
    // ends minute 2 alike.
    const std::string unbrokenOutput = programs.Output("unbroken");
    ASSERT_EQ(programs.Code("unbroken"), "0\n") << unbrokenOutput;
    const std::vector<std::string> unbroken = MatchLines(unbrokenOutput);
    ASSERT_EQ(unbroken.size(), 2u * 3u + 1u) << unbrokenOutput;
    EXPECT_EQ(unbrokenOutput.find("Match saved "), std::string::npos) << "break 0 saves nothing";
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(Holdings(loading[1 + i]), Holdings(runs[0][5 + i])) << loading[1 + i];
        EXPECT_EQ(loading[1 + i], runs[0][5 + i]);
        EXPECT_EQ(loading[1 + i], unbroken[3 + i]);
    }
    EXPECT_NE(output.find("\nMatch save: "), std::string::npos) << output;
}

// A save the match is to go on from that is cut short or has its bytes
// changed ends the run with one line and the exit code of a failed run;
// the save is left as it was.
TEST(MatchRunTest, ABrokenSaveEndsTheMatchWithOneLineAndAFailedRun)
{
    MatchPrograms programs;
    ASSERT_TRUE(programs.Run({{"saving", "-match 2 -matchbreak 1 -timeslice 200"}}));
    ASSERT_EQ(programs.Code("saving"), "0\n") << programs.Output("saving");
    const std::string save = programs.SaveOf("saving");
    ASSERT_FALSE(save.empty()) << programs.Output("saving");
    const std::string bytes = ReadFile(save);
    ASSERT_GT(bytes.size(), 4096u);
    struct Case {
        const char* name;
        std::string bytes;
    };
    // 64 bytes inside the objects' data, which ends where the table of
    // contents begins (its offset is the header's fifth word).
    std::string flipped = bytes;
    const std::size_t toc = std::size_t(static_cast<unsigned char>(bytes[16])) |
                            std::size_t(static_cast<unsigned char>(bytes[17])) << 8 |
                            std::size_t(static_cast<unsigned char>(bytes[18])) << 16 |
                            std::size_t(static_cast<unsigned char>(bytes[19])) << 24;
    ASSERT_GT(toc, 8192u);
    ASSERT_LT(toc, bytes.size());
    for (std::size_t at = toc - 3000; at < toc - 2936; ++at)
        flipped[at] = static_cast<char>(flipped[at] ^ 0x5a);
    const Case cases[] = {{"cut", bytes.substr(0, bytes.size() / 2)}, {"flipped", flipped}, {"empty", ""}};
    std::vector<std::pair<std::string, std::string>> runs;
    for (const Case& c : cases) {
        const fs::path target = fs::path(programs.Home(c.name)) / fs::relative(save, programs.Home("saving"));
        fs::create_directories(target.parent_path());
        std::ofstream(target, std::ios::binary) << c.bytes;
        runs.emplace_back(c.name, "-match 2 -timeslice 200 -load match");
    }
    ASSERT_TRUE(programs.Run(runs));
    static const std::regex refused("^!!! Match save \"match\" not loaded: .+$");
    for (const Case& c : cases) {
        const std::string output = programs.Output(c.name);
        EXPECT_EQ(programs.Code(c.name), "1\n") << c.name << "\n" << output;
        std::size_t lines = 0;
        std::istringstream in(output);
        for (std::string line; std::getline(in, line);)
            if (line.rfind("!!! Match", 0) == 0) {
                ++lines;
                EXPECT_TRUE(std::regex_match(line, refused)) << c.name << ": " << line;
            }
        EXPECT_EQ(lines, 1u) << c.name << "\n" << output;
        EXPECT_EQ(output.find("Match minute "), std::string::npos) << c.name << ": nothing was played";
        EXPECT_EQ(ReadFile(programs.SaveOf(c.name)), c.bytes) << c.name << ": the save is as it was";
    }
}

TEST(MatchRunTest, ABadMatchParameterIsToldAndTheMatchPlaysItsDefault)
{
    MatchPrograms programs;
    ASSERT_TRUE(programs.Run({{"bad", "-match 1 -matchbreak 5 -timeslice 200"}}));
    const std::string output = programs.Output("bad");
    ASSERT_EQ(programs.Code("bad"), "0\n") << output;
    EXPECT_NE(output.find("!!! Start parameter matchbreak 5 is no whole number of game minutes from 0 to 1: the "
                          "match breaks at minute 0\n"),
              std::string::npos)
        << output;
    EXPECT_NE(output.find("Match end at minute 1 by the time limit"), std::string::npos) << output;
    EXPECT_EQ(output.find("Match saved "), std::string::npos) << "a match of one minute has no break";
}

// A script's run-time error inside an AI event handler (the duel's turret
// divides by zero as its AI tells it of the enemy it spotted) is reported
// once, with its call stack; the handler's run ends there and the match
// plays on to its end.
TEST(MatchRunTest, AScriptErrorInAnAIHandlerIsToldOnceAndTheMatchGoesOn)
{
    MatchPrograms programs;
    const std::string script = programs.Root() + "/scripts/script.c";
    std::string text = ReadFile(script);
    const std::string spotted = "        Print(\"AI event: \" + GetName() + \" spotted \" + enemy.GetName());\n";
    const std::size_t at = text.find(spotted);
    ASSERT_NE(at, std::string::npos);
    text.insert(at, "        int zero = 0;\n        Print(\"broken \" + itoa(7 / zero));\n");
    std::ofstream(script, std::ios::binary | std::ios::trunc) << text;
    ASSERT_TRUE(programs.Run({{"faulty", "-match 1 -timeslice 200"}}));
    const std::string output = programs.Output("faulty");
    ASSERT_EQ(programs.Code("faulty"), "0\n") << output;
    std::size_t reports = 0, boxes = 0;
    std::istringstream in(output);
    for (std::string line; std::getline(in, line);) {
        reports += line == "Division by zero";
        boxes += line == "[Virtual machine exception]" || line == "[Engine error]";
    }
    EXPECT_GE(reports, 1u) << output;
    EXPECT_EQ(boxes, 0u) << output;
    EXPECT_NE(output.find("Function: 'OnEnemySpotted'"), std::string::npos) << output;
    EXPECT_NE(output.find("Match end at minute 1 by the time limit"), std::string::npos) << output;
}
