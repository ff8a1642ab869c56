// Registers the built widget kinds with a manager: for each kind its
// factory (made once, kept until the program ends) and a new class object
// that the manager then owns.
#pragma once
#include "qlr_api.h"

namespace qlr {

class IWidgetManager;

QLR_API void RegisterUIWidgets(IWidgetManager* manager);

} // namespace qlr
