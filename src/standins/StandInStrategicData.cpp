#include "standins/StandInStrategicData.h"

#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "files/qlr_filestream.h"

namespace gamestandins {

namespace {

constexpr float kLimit = 1.0e6f;

// The words of one line, split at spaces and tabs.
std::vector<std::string> Words(const std::string& line)
{
    std::vector<std::string> words;
    size_t at = 0;
    while (at < line.size()) {
        while (at < line.size() && (line[at] == ' ' || line[at] == '\t'))
            ++at;
        const size_t start = at;
        while (at < line.size() && line[at] != ' ' && line[at] != '\t')
            ++at;
        if (at > start)
            words.push_back(line.substr(start, at - start));
    }
    return words;
}

bool Number(const std::string& word, float& value)
{
    errno = 0;
    char* end = nullptr;
    const double read = std::strtod(word.c_str(), &end);
    if (end == word.c_str() || *end != '\0' || errno == ERANGE || !std::isfinite(read) || std::fabs(read) > kLimit)
        return false;
    value = float(read);
    return true;
}

// Names are printable ASCII without spaces.
bool GoodName(const std::string& name)
{
    for (char c : name)
        if (c < 0x21 || c > 0x7E)
            return false;
    return !name.empty();
}

} // namespace

bool StandInStrategicData::SameName(const std::string& a, const std::string& b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

std::string StandInStrategicData::DataFileOf(const char* strategyWorld)
{
    std::string file = strategyWorld ? strategyWorld : "";
    const size_t dot = file.find_last_of('.');
    const size_t slash = file.find_last_of("/\\");
    if (dot != std::string::npos && (slash == std::string::npos || dot > slash))
        file.erase(dot);
    return file + ".islands";
}

bool StandInStrategicData::Parse(const char* text, size_t size, std::vector<IslandShape>& islands, std::string& error)
{
    islands.clear();
    std::vector<IslandShape> read;
    std::vector<bool> hasRadius, hasArea;
    // The line each link was read on, for the check at the end.
    std::vector<std::vector<unsigned>> linkLines;
    auto fail = [&](unsigned line, const std::string& why) {
        error = line ? "line " + std::to_string(line) + ": " + why : why;
        return false;
    };
    if (size > MaxFileSize)
        return fail(0, "the file is larger than " + std::to_string(MaxFileSize) + " bytes");
    if (size && !text)
        return fail(0, "no text");
    if (std::memchr(text ? text : "", '\0', size))
        return fail(0, "the file holds a zero byte");
    unsigned lineNumber = 0;
    size_t at = 0;
    while (at < size) {
        size_t end = at;
        while (end < size && text[end] != '\n')
            ++end;
        std::string line(text + at, end - at);
        at = end + 1;
        ++lineNumber;
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        const std::vector<std::string> words = Words(line);
        if (words.empty() || words[0][0] == '#')
            continue;
        const std::string& key = words[0];
        if (key == "island") {
            if (words.size() != 2 || !GoodName(words[1]))
                return fail(lineNumber, "\"island\" takes one name of printable letters");
            for (const IslandShape& other : read)
                if (SameName(other.name, words[1]))
                    return fail(lineNumber, "island " + words[1] + " is given twice");
            read.emplace_back();
            read.back().name = words[1];
            hasRadius.push_back(false);
            hasArea.push_back(false);
            linkLines.emplace_back();
            continue;
        }
        if (read.empty())
            return fail(lineNumber, "\"" + key + "\" before the first island");
        IslandShape& island = read.back();
        if (key == "radius" || key == "area") {
            float value = 0.0f;
            if (words.size() != 2 || !Number(words[1], value) || !(value > 0.0f))
                return fail(lineNumber, "\"" + key + "\" takes one number above 0");
            const bool radius = key == "radius";
            if (radius ? hasRadius.back() : hasArea.back())
                return fail(lineNumber, "island " + island.name + " has its " + key + " twice");
            (radius ? island.radius : island.areaSize) = value;
            (radius ? hasRadius.back() : hasArea.back()) = true;
        } else if (key == "dock") {
            float x = 0.0f, y = 0.0f;
            if (words.size() != 3 || !Number(words[1], x) || !Number(words[2], y))
                return fail(lineNumber, "\"dock\" takes two numbers");
            island.docks.emplace_back(x, y);
        } else if (key == "link") {
            if (words.size() != 2 || !GoodName(words[1]))
                return fail(lineNumber, "\"link\" takes one name of printable letters");
            if (SameName(words[1], island.name))
                return fail(lineNumber, "island " + island.name + " is linked to itself");
            island.links.push_back(words[1]);
            linkLines.back().push_back(lineNumber);
        } else {
            return fail(lineNumber, "unknown word \"" + key + "\"");
        }
    }
    for (size_t i = 0; i < read.size(); ++i) {
        if (!hasRadius[i] || !hasArea[i])
            return fail(0, "island " + read[i].name + " lacks its " + (hasRadius[i] ? "area" : "radius"));
        for (size_t k = 0; k < read[i].links.size(); ++k) {
            bool known = false;
            for (const IslandShape& other : read)
                known = known || SameName(other.name, read[i].links[k]);
            if (!known)
                return fail(linkLines[i][k], "link to " + read[i].links[k] + ", an island the file does not hold");
        }
    }
    islands = std::move(read);
    error.clear();
    return true;
}

StrategicData::Result StandInStrategicData::ReadIslands(const char* strategyWorld, std::vector<IslandShape>& islands,
                                                        std::string& error)
{
    islands.clear();
    const std::string file = DataFileOf(strategyWorld);
    qlr::CFileInputStream stream(file.c_str());
    if (!stream.IsOpen())
        return Result::Missing;
    const int size = stream.GetSize();
    if (size < 0 || size_t(size) > MaxFileSize) {
        error = "the file is larger than " + std::to_string(MaxFileSize) + " bytes";
        return Result::Bad;
    }
    std::string text(size_t(size), '\0');
    if (size > 0 && stream.Read(text.data(), size) != size) {
        error = "the file cannot be read";
        return Result::Bad;
    }
    return Parse(text.data(), text.size(), islands, error) ? Result::Read : Result::Bad;
}

StrategicData* MakeStrategicData()
{
    return new StandInStrategicData();
}

} // namespace gamestandins
