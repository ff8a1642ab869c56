// The map zoom as the controls step it: one step per deflection of the
// input, however long it is held.
#pragma once

struct ZoomInput {
    static constexpr float Step = 1.0f / 8.0f;

    float previous = 0.0f;
    float level = 0.0f;
    float beforeStep = 0.0f;
    float blend = 0.0f;
    float steps = 0.0f;
    float lastInput = 0.0f;
    bool changed = false;

    void Clear() { *this = ZoomInput(); }
    void StepBy(float x);
    // The frame's end: an unchanged level ends the blend, else the previous
    // level follows.
    void Settle();
};
