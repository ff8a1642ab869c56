// What an instance of a visual object is made for: the world's entities
// (world/qlr_entity.h) derive from it. Visual objects pass it on to the
// instances they make, and an object that belongs to one owner (a terrain)
// asks it to show the object.
#pragma once
#include "qlr_api.h"

namespace qlr {

class VObject;
class VObjectInstance;

class QLR_API VObjectOwner {
public:
    // Makes the object (null: none) the owner's visual object: the previous
    // instance goes and the owner's new instance, which holds its own
    // reference on the object, is answered (null without one).
    virtual VObjectInstance* SetObject(VObject* object, const char* name) = 0;

protected:
    VObjectOwner() = default;
    VObjectOwner(const VObjectOwner&) = default;
    VObjectOwner& operator=(const VObjectOwner&) = default;
    ~VObjectOwner() = default;
};

} // namespace qlr
