// Something the AI perceives of an AI object: a noise of a kind (0 a
// single one, 1 a lasting one) heard within its value in world units,
// at a position. It is published once (at most once per 1000 ms of game
// time) or continuously between Start and Stop. Made through AIRecords.
#pragma once

#include "math/qlr_vector.h"

class AIAttribute {
public:
    virtual ~AIAttribute() = default;

    virtual int GetKind() const = 0;
    virtual void SetValue(float value) = 0;
    virtual void SetPosition(const qlr::Vector3& position) = 0;
    // Nothing while the last publication is less than 1000 ms old.
    virtual void PublishOnce() = 0;
    virtual void Start() = 0;
    virtual void Stop() = 0;
};
