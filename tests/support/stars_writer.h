// Writes star catalogues in the layout of "stars.data": a "FORM" container
// of form "STAR", a little-endian star total, then one "ITEM" hunk of 28
// bytes per star (other hunks and short items on request), for the tests,
// the fuzz seeds and the headless run.
#pragma once
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace stars_writer {

struct Star {
    float ra = 0.0f;  // hours
    float dec = 0.0f; // degrees
    float magnitude = 0.0f;
    float properMotionRa = 0.0f;
    float properMotionDec = 0.0f;
    float parallax = 0.0f;
    uint8_t blue = 255, green = 255, red = 255;
};

class Catalogue {
public:
    explicit Catalogue(uint32_t declared, const char* form = "STAR") : m_Declared(declared), m_Form(form, 4) {}

    Catalogue& Add(const Star& s)
    {
        std::vector<unsigned char> item;
        for (float f : {s.ra, s.dec, s.properMotionRa, s.properMotionDec, s.parallax, s.magnitude})
            PutLittle(item, Bits(f));
        item.push_back(s.blue);
        item.push_back(s.green);
        item.push_back(s.red);
        item.push_back(0);
        return Hunk("ITEM", item);
    }
    // Any hunk, its length as the payload's.
    Catalogue& Hunk(const char* id, const std::vector<unsigned char>& payload)
    {
        m_Body.insert(m_Body.end(), id, id + 4);
        PutBig(m_Body, static_cast<uint32_t>(payload.size()));
        m_Body.insert(m_Body.end(), payload.begin(), payload.end());
        return *this;
    }
    std::vector<unsigned char> Bytes() const
    {
        std::vector<unsigned char> out{'F', 'O', 'R', 'M'};
        PutBig(out, static_cast<uint32_t>(8 + m_Body.size()));
        out.insert(out.end(), m_Form.begin(), m_Form.end());
        PutLittle(out, m_Declared);
        out.insert(out.end(), m_Body.begin(), m_Body.end());
        return out;
    }

    static uint32_t Bits(float f)
    {
        uint32_t bits;
        std::memcpy(&bits, &f, 4);
        return bits;
    }

private:
    static void PutLittle(std::vector<unsigned char>& out, uint32_t v)
    {
        for (int i = 0; i < 4; ++i)
            out.push_back(static_cast<unsigned char>(v >> (8 * i)));
    }
    static void PutBig(std::vector<unsigned char>& out, uint32_t v)
    {
        for (int i = 3; i >= 0; --i)
            out.push_back(static_cast<unsigned char>(v >> (8 * i)));
    }

    uint32_t m_Declared;
    std::string m_Form;
    std::vector<unsigned char> m_Body;
};

// A field of n stars, brightest first: magnitudes rising evenly from 0 to
// `faintest`, spread over the sky.
inline Catalogue Field(uint32_t declared, uint32_t n, float faintest)
{
    Catalogue c(declared);
    for (uint32_t i = 0; i < n; ++i) {
        Star s;
        s.ra = 24.0f * static_cast<float>((i * 7919u) % n) / static_cast<float>(n);
        s.dec = -89.0f + 178.0f * static_cast<float>((i * 104729u) % n) / static_cast<float>(n);
        s.magnitude = n > 1 ? faintest * static_cast<float>(i) / static_cast<float>(n - 1) : 0.0f;
        s.blue = static_cast<uint8_t>(i);
        s.green = static_cast<uint8_t>(i * 3);
        s.red = static_cast<uint8_t>(i * 7);
        c.Add(s);
    }
    return c;
}

} // namespace stars_writer
