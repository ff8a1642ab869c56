// Inside the engine library: turns a name into the path of the operating
// system through the engine's file system module, or through the current
// file system when the engine holds none. False when neither exists or the
// name does not resolve.
#pragma once

namespace qlr {

bool ResolveThroughFileSystem(const char* name, char* out256);

} // namespace qlr
