// What an instance of a visual object is made for: the world's entities
// (world/qlr_entity.h) derive from it. Visual objects pass it on to the
// instances they make; nothing on the resource layer reads it.
#pragma once
#include "qlr_api.h"

namespace qlr {

class QLR_API VObjectOwner {
protected:
    VObjectOwner() = default;
    VObjectOwner(const VObjectOwner&) = default;
    VObjectOwner& operator=(const VObjectOwner&) = default;
    ~VObjectOwner() = default;
};

} // namespace qlr
