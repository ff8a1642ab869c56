// Vertex deforms: the copy of the source vertices into the drawn buffer.
#include "materials/qlr_vertexdeform.h"

#include <cstring>

namespace qlr {

void ApplyVertexDeforms(const Material*, const VertexDeformLayout& layout, uint count, const void* source,
                        void* destination, Instance*)
{
    if (!source || !destination || count == 0 || layout.stride == 0)
        return;
    std::memmove(destination, source, static_cast<size_t>(count) * layout.stride);
}

} // namespace qlr
