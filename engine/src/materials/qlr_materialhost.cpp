// The "none" answers of a material host, and the host a class asks without
// one.
#include "materials/qlr_materialhost.h"

namespace qlr {

namespace {

// Answers "none" to every question: no world, no view, no object.
class NoHost final : public MaterialHost {};

} // namespace

MaterialHost::~MaterialHost() = default;

const MaterialHost& MaterialHost::Of(const MaterialHost* host)
{
    static const NoHost none;
    return host ? *host : none;
}

} // namespace qlr
