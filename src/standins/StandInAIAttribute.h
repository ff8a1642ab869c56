// Stand-in: a perceivable attribute of an AI object (the AI's perception
// is not built yet). It keeps its kind, value and position, counts its
// publications (once at most every 1000 ms of the AI's game time) and
// whether it publishes continuously.
#pragma once

#include "AILib/AIAttribute.h"

namespace gamestandins {

class StandInAIAttribute : public AIAttribute {
public:
    // The shortest time between two single publications, in milliseconds.
    static constexpr float PUBLISH_INTERVAL = 1000.0f;

    explicit StandInAIAttribute(int kind) : kind(kind) {}

    int GetKind() const override { return kind; }
    void SetValue(float v) override { value = v; }
    void SetPosition(const qlr::Vector3& p) override { position = p; }
    void PublishOnce() override;
    void Start() override { publishing = true; }
    void Stop() override { publishing = false; }

    int kind;
    float value = 0.0f;
    qlr::Vector3 position = qlr::Vector3(0.0f, 0.0f, 0.0f);
    unsigned publications = 0;
    bool published = false;
    float lastPublished = 0.0f;
    bool publishing = false;
};

} // namespace gamestandins
