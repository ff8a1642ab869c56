// File names of the operating system.
#pragma once

namespace plat {

// The absolute, resolved name of an existing file into out (size bytes,
// always terminated); false when the file does not exist or the name does
// not fit.
bool GetAbsolutePath(const char* path, char* out, unsigned size);

} // namespace plat
