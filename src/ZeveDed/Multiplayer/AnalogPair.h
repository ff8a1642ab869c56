// A stick position: two device values scaled by 0.001.
#pragma once

struct AnalogPair {
    float x = 0.0f;
    float y = 0.0f;
    void Clear() { x = y = 0.0f; }
    void SetFromDevice(float dx, float dy)
    {
        x = dx * 0.001f;
        y = dy * 0.001f;
    }
};
