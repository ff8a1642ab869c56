// A test-side writer of the lip-sync definition's IFF form ("LIPS"): hunks
// given whole, so that damaged orders and lengths can be written too, and
// the channel and key records they hold.
#pragma once
#include <algorithm>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

namespace lipsync_form {

struct Key {
    unsigned start, end;
    float weight;
};

// Test-side writer of the IFF form: hunks given whole, so that damaged
// orders and lengths can be written too.
struct IffWriter {
    std::vector<unsigned char> body;
    static void BE(std::vector<unsigned char>& b, unsigned v)
    {
        for (int s = 24; s >= 0; s -= 8)
            b.push_back(static_cast<unsigned char>(v >> s));
    }
    static void LE(std::vector<unsigned char>& b, unsigned v, int n)
    {
        for (int i = 0; i < n; ++i)
            b.push_back(static_cast<unsigned char>(v >> (8 * i)));
    }
    void Hunk(const char* id, const std::vector<unsigned char>& data)
    {
        body.insert(body.end(), id, id + 4);
        BE(body, unsigned(data.size()));
        body.insert(body.end(), data.begin(), data.end());
    }
    static std::vector<unsigned char> Channels(const std::vector<std::pair<std::string, unsigned>>& channels)
    {
        std::vector<unsigned char> b;
        for (const auto& [name, count] : channels) {
            unsigned char record[12] = {};
            std::memcpy(record, name.data(), std::min<size_t>(12, name.size()));
            b.insert(b.end(), record, record + 12);
            LE(b, count, 4);
        }
        return b;
    }
    static std::vector<unsigned char> Keys(const std::vector<Key>& keys)
    {
        std::vector<unsigned char> b;
        for (const Key& k : keys) {
            LE(b, k.start, 2);
            LE(b, k.end, 2);
            unsigned bits;
            std::memcpy(&bits, &k.weight, 4);
            LE(b, bits, 4);
        }
        return b;
    }
    std::vector<unsigned char> Form(const char* id = "LIPS") const
    {
        std::vector<unsigned char> b = {'F', 'O', 'R', 'M'};
        BE(b, unsigned(body.size() + 4));
        b.insert(b.end(), id, id + 4);
        b.insert(b.end(), body.begin(), body.end());
        return b;
    }
};

} // namespace lipsync_form
