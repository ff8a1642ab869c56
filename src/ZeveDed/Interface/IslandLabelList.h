// The island labels of the strategic map without their widgets: a dirty
// byte that asks for the labels to be laid out again, cleared by the list's
// per-frame update.
#pragma once

#include <cstdint>

class IslandLabelList {
public:
    void MarkDirty() { m_dirty = 1; }
    bool IsDirty() const { return m_dirty != 0; }
    void ClearDirty() { m_dirty = 0; }
    // Returns whether the labels were laid out this frame.
    bool Update()
    {
        if (!m_dirty)
            return false;
        ClearDirty();
        return true;
    }

private:
    std::uint8_t m_dirty = 0;
};
