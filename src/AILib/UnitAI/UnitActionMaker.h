// Makes unit actions by type name with their default constructors, as a
// save's reader needs them. Each layer that defines actions has one; a
// maker answers null for a name it does not know.
#pragma once

#include <memory>

class UnitAction;

class UnitActionMaker {
public:
    virtual std::unique_ptr<UnitAction> Create(const char* typeName) const = 0;

protected:
    ~UnitActionMaker() = default;
};
