// One object a material class draws. The host's own record of the object
// derives from it; the classes keep it and hand it back to their host with
// every question about the object (MaterialHost), they never read it.
#pragma once

namespace qlr {

class DrawnObject {};

} // namespace qlr
