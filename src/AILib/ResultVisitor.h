// A visitor that gathers cells: after the query it answers how many it
// holds and each of them.
#pragma once

#include "AILib/QueryVisitor.h"

class ResultVisitor : public QueryVisitor {
public:
    virtual int GetResultCount() const = 0;
    virtual ObjectIndexCell* GetResult(int index) const = 0;

protected:
    ResultVisitor() = default;
    ResultVisitor(const ResultVisitor&) = default;
    ResultVisitor& operator=(const ResultVisitor&) = default;
    ~ResultVisitor() = default;
};
