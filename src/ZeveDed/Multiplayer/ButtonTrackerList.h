// A fixed number of button trackers (25 for the pad, 10 further ones) and
// how many are in use; nothing is appended past the capacity.
#pragma once

#include <vector>

#include "ZeveDed/Control/ButtonTracker.h"

class ButtonTrackerList {
public:
    explicit ButtonTrackerList(unsigned capacity) : m_trackers(capacity) {}
    // The index it was stored at; -1 when the list is full.
    int Append(const ButtonTracker& tracker)
    {
        if (m_count >= m_trackers.size())
            return -1;
        m_trackers[m_count] = tracker;
        return int(m_count++);
    }
    ButtonTracker* Get(unsigned i) { return i < m_count ? &m_trackers[i] : nullptr; }
    unsigned GetCount() const { return m_count; }
    unsigned GetCapacity() const { return unsigned(m_trackers.size()); }

private:
    std::vector<ButtonTracker> m_trackers;
    unsigned m_count = 0;
};
