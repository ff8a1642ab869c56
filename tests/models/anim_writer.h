// Writes binary animation files for the tests and the fuzz seeds: a "FORM"
// of type "ANIM" holding hunks, the animation in a "SET4" or "SET3" hunk with
// its "HEAD" records and "DATA" key blocks. Lengths big-endian, bodies
// little-endian. Everything can be bent to make damaged files.
#pragma once
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace anim_writer {

using Bytes = std::vector<unsigned char>;

struct Track {
    std::vector<uint16_t> times;                 // one per key
    std::vector<std::vector<uint16_t>> quanta;   // n per key
};

struct Channel {
    std::string name;
    float transBase = 0.0f, transRange = 0.0f;
    float rotBase = 0.0f, rotRange = 0.0f;
    uint16_t frames = 0; // SET4 only
    Track trans;
    uint16_t scaleKeys = 0;
    Track rot;
};

inline void Put16(Bytes& b, uint16_t v)
{
    b.push_back(static_cast<unsigned char>(v));
    b.push_back(static_cast<unsigned char>(v >> 8));
}
inline void PutF(Bytes& b, float f)
{
    uint32_t v;
    std::memcpy(&v, &f, 4);
    for (int i = 0; i < 4; ++i)
        b.push_back(static_cast<unsigned char>(v >> (8 * i)));
}
inline void PutBE32(Bytes& b, uint32_t v)
{
    for (int i = 3; i >= 0; --i)
        b.push_back(static_cast<unsigned char>(v >> (8 * i)));
}
inline Bytes Hunk(const char* id, const Bytes& body)
{
    Bytes b(id, id + 4);
    PutBE32(b, static_cast<uint32_t>(body.size()));
    b.insert(b.end(), body.begin(), body.end());
    return b;
}
inline Bytes Cat(std::initializer_list<Bytes> parts)
{
    Bytes b;
    for (const Bytes& p : parts)
        b.insert(b.end(), p.begin(), p.end());
    return b;
}

inline Bytes Head(const std::vector<Channel>& channels, bool set4)
{
    Bytes b;
    for (const Channel& c : channels) {
        char name[32] = {};
        std::memcpy(name, c.name.data(), c.name.size() < 32 ? c.name.size() : 32);
        b.insert(b.end(), name, name + 32);
        PutF(b, c.transBase);
        PutF(b, c.transRange);
        PutF(b, 0.0f);
        PutF(b, 0.0f);
        PutF(b, c.rotBase);
        PutF(b, c.rotRange);
        if (set4) {
            Put16(b, c.frames);
        } else {
            for (int i = 0; i < 6; ++i)
                b.push_back(0xEE); // not read
        }
        Put16(b, static_cast<uint16_t>(c.trans.times.size()));
        Put16(b, c.scaleKeys);
        Put16(b, static_cast<uint16_t>(c.rot.times.size()));
    }
    return b;
}

inline void Block(Bytes& b, const Track& t)
{
    if (t.times.empty())
        return;
    if (t.times.size() == 1) {
        Put16(b, t.times[0]);
    } else {
        for (uint16_t time : t.times)
            Put16(b, time);
    }
    for (const std::vector<uint16_t>& key : t.quanta)
        for (uint16_t q : key)
            Put16(b, q);
}

inline Bytes Data(const std::vector<Channel>& channels)
{
    Bytes b;
    for (const Channel& c : channels) {
        Block(b, c.trans);
        for (int i = 0; i < 8 * c.scaleKeys; ++i)
            b.push_back(0x5A);
        Block(b, c.rot);
    }
    return b;
}

inline Bytes Form(const Bytes& hunks)
{
    Bytes b{'F', 'O', 'R', 'M'};
    PutBE32(b, static_cast<uint32_t>(hunks.size() + 4));
    b.insert(b.end(), {'A', 'N', 'I', 'M'});
    b.insert(b.end(), hunks.begin(), hunks.end());
    return b;
}

// A whole file: optional hunks before the set, then the set.
inline Bytes File(const std::vector<Channel>& channels, bool set4 = true, const Bytes& before = {})
{
    Bytes set = Cat({Hunk("HEAD", Head(channels, set4)), Hunk("DATA", Data(channels))});
    return Form(Cat({before, Hunk(set4 ? "SET4" : "SET3", set)}));
}

// Keys of n components from (time, quanta...) lists.
inline Track Keys(std::initializer_list<std::vector<uint16_t>> keys)
{
    Track t;
    for (const std::vector<uint16_t>& k : keys) {
        t.times.push_back(k[0]);
        t.quanta.emplace_back(k.begin() + 1, k.end());
    }
    return t;
}

} // namespace anim_writer
