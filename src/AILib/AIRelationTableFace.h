// The relations between AI objects (who sees whom) as the AI manager
// keeps them: an object leaving forgets every relation it holds and every
// one held about it.
#pragma once

class Object;

namespace tideai {

class AIRelationTableFace {
public:
    virtual ~AIRelationTableFace() = default;

    virtual void ForgetObject(const Object* object) = 0;
};

} // namespace tideai
