// What a save's reader answers for the experts' references: the expert
// that an object it made for an "EXPT" block is, or null for anything
// else (an object of another block, or none).
#pragma once

class ExpertBase;

class ExpertResolver {
public:
    virtual ~ExpertResolver() = default;

    virtual ExpertBase* ResolveExpert(void* object) = 0;
};
