// Golden byte files of the serialisation tests: bytes as two-digit hex
// words, sixteen to a line; "#" starts a comment to the end of its line.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace hexbytes {

inline std::vector<unsigned char> Load(const std::string& path)
{
    std::ifstream in(path);
    std::vector<unsigned char> bytes;
    std::string line;
    while (std::getline(in, line)) {
        line = line.substr(0, line.find('#'));
        std::istringstream words(line);
        std::string word;
        while (words >> word)
            bytes.push_back(static_cast<unsigned char>(std::strtoul(word.c_str(), nullptr, 16)));
    }
    return bytes;
}

// Written under a first comment line naming what the bytes hold.
inline void Save(const std::string& path, const std::vector<unsigned char>& bytes, const char* heading)
{
    std::ofstream out(path);
    out << "# " << heading << "\n";
    for (size_t i = 0; i < bytes.size(); ++i) {
        char hex[4];
        std::snprintf(hex, sizeof hex, "%02x", bytes[i]);
        out << hex << ((i % 16 == 15 || i + 1 == bytes.size()) ? "\n" : " ");
    }
}

} // namespace hexbytes
