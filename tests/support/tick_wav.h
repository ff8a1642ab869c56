#pragma once
// A quarter second of 8000 Hz mono 16-bit PCM in a RIFF wave file: the
// smallest sound the tests play.
#include <cstdint>
#include <string>

inline std::string TickWav()
{
    std::string wav = "RIFF____WAVEfmt ";
    auto put = [&wav](uint32_t value, int bytes) {
        for (int i = 0; i < bytes; ++i)
            wav += char((value >> (8 * i)) & 0xFF);
    };
    put(16, 4);
    put(1, 2), put(1, 2), put(8000, 4), put(16000, 4), put(2, 2), put(16, 2);
    wav += "data";
    put(4000, 4);
    wav += std::string(4000, '\x10');
    return wav;
}
