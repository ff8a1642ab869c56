// A ring of the last N float samples (the milliseconds each pass of the
// AI's scheduled work took): Push overwrites the oldest, Average is the
// mean of all N slots, the ones not written yet counting as 0.
#pragma once

#include <cstddef>

template <std::size_t N> class TimingRing {
    static_assert(N > 0, "a ring holds at least one sample");

public:
    void Push(float value)
    {
        m_values[m_next] = value;
        m_next = (m_next + 1) % N;
    }
    float Average() const
    {
        float sum = 0.0f;
        for (float value : m_values)
            sum += value;
        return sum / static_cast<float>(N);
    }
    static constexpr std::size_t Size() { return N; }

private:
    float m_values[N] = {};
    std::size_t m_next = 0;
};
