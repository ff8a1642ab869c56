// Inside the engine library: the "Engine error" message box that a fatal
// error shows when nobody handles it, with the cursor shown around it.
#pragma once

namespace qlr {

void ShowEngineErrorBox(const char* text);

} // namespace qlr
