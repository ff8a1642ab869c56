#include "plat_path.h"

#include <climits>
#include <cstdlib>
#include <cstring>

namespace plat {

bool GetAbsolutePath(const char* path, char* out, unsigned size)
{
    if (!out || size == 0)
        return false;
    out[0] = 0;
    if (!path || !*path)
        return false;
    char resolved[PATH_MAX];
    if (!realpath(path, resolved))
        return false;
    size_t n = std::strlen(resolved);
    if (n >= size)
        return false;
    std::memcpy(out, resolved, n + 1);
    return true;
}

} // namespace plat
