// The match over the network: a server program plays the self-playing match
// and client programs join it on loopback and follow it by what the server's
// packets carry. At each minute of the match both log the hash of what those
// packets have carried of the replicated objects (the server sends every
// object's state reliably before the minute's clock, so that a lost frame
// packet changes nothing), and the two agree; a
// client that leaves is survived and the one that joins after it agrees at
// the next minute.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "support/temp_folder.h"

// In a namespace of its own, so that its helpers stay out of the test
// sources built with this one.
namespace network_match_test {

namespace fs = std::filesystem;

namespace {

std::string ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The minute lines of one side ("server" or "client"): minute -> "hash over
// n objects".
std::map<int, std::string> MinuteHashes(const std::string& output, const std::string& side)
{
    const std::regex line("^Net " + side + ": minute ([0-9]+) state hash ([0-9a-f]{16} over [0-9]+ objects)$");
    std::map<int, std::string> hashes;
    std::istringstream in(output);
    for (std::string text; std::getline(in, text);) {
        std::smatch match;
        if (std::regex_match(text, match, line))
            hashes.emplace(std::stoi(match[1].str()), match[2].str());
    }
    return hashes;
}

int CountLines(const std::string& output, const std::string& head)
{
    int count = 0;
    std::istringstream in(output);
    for (std::string text; std::getline(in, text);)
        if (text.rfind(head, 0) == 0)
            ++count;
    return count;
}

// A server program on a copy of the data root and the clients that join it
// one after the other, each in a home of its own; the clients' profile is
// "Deckhand".
class NetworkMatch {
public:
    NetworkMatch() : m_root(m_folder.Path() + "/root")
    {
        fs::copy(TIDEGAME_DIR, m_root, fs::copy_options::recursive);
        fs::remove(m_root + "/Tidegame");
    }
    std::string Home(const std::string& name) const { return m_folder.Path() + "/" + name; }
    // The server with its parameters; once it tells its port, each client
    // in turn, each once the server has seen the one before it leave. False
    // unless all ran.
    bool Run(const std::string& server, const std::vector<std::string>& clients)
    {
        const std::string program = std::string("'") + TIDEGAME_DIR + "/Tidegame'";
        const std::string serverHome = Home("server");
        fs::create_directories(serverHome);
        std::string command = "cd '" + m_root + "' && (HOME='" + serverHome + "' TIDEGAME_ROOT='" + m_root +
                              "' timeout 600 " + program + " Test.ent -nosplash -nowaitres 1 -server 0 " + server +
                              " > '" + serverHome + "/out.log' 2>&1; echo $? > '" + serverHome + "/code') & " +
                              "port=; for i in $(seq 1 1200); do port=$(sed -n \"s/^Net server '.*' on port "
                              "\\([0-9][0-9]*\\) in .*/\\1/p\" '" +
                              serverHome + "/out.log' | head -n 1); if [ -n \"$port\" ] || [ -f '" + serverHome +
                              "/code' ]; then break; fi; sleep 0.25; done; ";
        for (std::size_t i = 0; i < clients.size(); ++i) {
            const std::string home = Home("client" + std::to_string(i));
            fs::create_directories(home + "/Varnhold/Deckhand");
            std::ofstream(home + "/Varnhold/vhsettings.xml")
                << "<config version=\"1.0\">\n  <misc profile=\"Deckhand\"/>\n</config>\n";
            if (i > 0)
                command += "for i in $(seq 1 2400); do if [ \"$(grep -c \"^Net server: client '.*' left after \" '" +
                           serverHome + "/out.log')\" -ge " + std::to_string(i) + " ] || [ -f '" + serverHome +
                           "/code' ]; then break; fi; sleep 0.25; done; ";
            command += "(HOME='" + home + "' TIDEGAME_ROOT='" + m_root + "' timeout 600 " + program +
                       " -nosplash -nowaitres 1 -client \"$port\" " + clients[i] + " > '" + home +
                       "/out.log' 2>&1; echo $? > '" + home + "/code') & ";
        }
        command += "wait";
        return std::system(command.c_str()) == 0;
    }
    std::string Output(const std::string& name) const { return ReadFile(Home(name) + "/out.log"); }
    std::string Code(const std::string& name) const { return ReadFile(Home(name) + "/code"); }

private:
    TempFolder m_folder;
    std::string m_root;
};

} // namespace

TEST(NetworkMatchTest, AClientFollowsTheServersMatchAndTheirHashesAgree)
{
    NetworkMatch match;
    ASSERT_TRUE(match.Run("-netframes 30 -match 1 -seed 11 -timeslice 50", {"-netframes 30"}));
    const std::string server = match.Output("server");
    const std::string client = match.Output("client0");
    ASSERT_EQ(match.Code("server"), "0\n") << server;
    ASSERT_EQ(match.Code("client0"), "0\n") << client;
    EXPECT_EQ(CountLines(server, "Match end at minute 1 by "), 1) << server;
    EXPECT_EQ(CountLines(client, "Net client 'Deckhand': welcomed as client 0 "), 1) << client;
    EXPECT_EQ(CountLines(client, "Net client: ") - CountLines(client, "Net client: minute "), 2)
        << "the server's greeting and its goodbye\n"
        << client;

    const std::map<int, std::string> served = MinuteHashes(server, "server");
    const std::map<int, std::string> followed = MinuteHashes(client, "client");
    ASSERT_EQ(served.size(), 1u) << server;
    ASSERT_EQ(served.count(1), 1u) << server;
    EXPECT_EQ(followed, served) << client;
    // The units and buildings the server replicates reach the client.
    const int objects = std::stoi(served.at(1).substr(served.at(1).find(" over ") + 6));
    EXPECT_GT(objects, 0) << served.at(1);
    EXPECT_EQ(client.find("is not a game entity"), std::string::npos) << client;
}

TEST(NetworkMatchTest, TheServerSurvivesAClientLeavingAndTheNextOneAgreesAtTheNextMinute)
{
    NetworkMatch match;
    ASSERT_TRUE(match.Run("-netframes 20 -match 2 -matchbreak 0 -seed 11 -timeslice 50",
                          {"-netframes 20 -netleave", "-netframes 20"}));
    const std::string server = match.Output("server");
    const std::string leaving = match.Output("client0");
    const std::string rejoining = match.Output("client1");
    ASSERT_EQ(match.Code("server"), "0\n") << server;
    ASSERT_EQ(match.Code("client0"), "0\n") << leaving;
    ASSERT_EQ(match.Code("client1"), "0\n") << rejoining;
    EXPECT_EQ(CountLines(leaving, "Net client: leaving after "), 1) << leaving;
    EXPECT_EQ(CountLines(server, "Net server: client 'Deckhand' joined as player "), 2) << server;
    EXPECT_EQ(CountLines(server, "Net server: client 'Deckhand' left after "), 1) << server;
    EXPECT_EQ(CountLines(server, "Match end at minute 2 by "), 1) << server;
    EXPECT_EQ(CountLines(rejoining, "Net client 'Deckhand': welcomed as client "), 1) << rejoining;
    EXPECT_EQ(CountLines(rejoining, "Net client: "), CountLines(rejoining, "Net client: minute ") + 2)
        << "the server's greeting and its goodbye\n"
        << rejoining;

    const std::map<int, std::string> served = MinuteHashes(server, "server");
    ASSERT_EQ(served.size(), 2u) << server;
    // The second client joined before the match's end: each minute it
    // logged is the server's.
    const std::map<int, std::string> followed = MinuteHashes(rejoining, "client");
    ASSERT_FALSE(followed.empty()) << rejoining;
    for (const auto& [minute, hash] : followed) {
        ASSERT_EQ(served.count(minute), 1u) << minute;
        EXPECT_EQ(hash, served.at(minute)) << "minute " << minute;
    }
}

} // namespace network_match_test
