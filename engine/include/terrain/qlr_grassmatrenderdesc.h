// What the grass of one grass material looks like, read from the
// material's variables: plant density, blades, the height, width and tilt
// of the blades with their random spread, the overlap of neighbouring
// clusters, and the plant types with their relative amounts and sizes.
#pragma once

#include <cstdint>

#include "common/qlr_containers.h"

namespace qlr {

class Material;

struct QLR_API GrassMatRenderDesc {
    // The longest token of a distribution text that is read whole; a
    // longer one is read by its first characters.
    static constexpr uint MAX_TOKEN = 255;
    // The amount of the single plant type when none is given.
    static constexpr uint DEFAULT_AMOUNT = 10000;

    int plants = 0;
    int verticesPerPlant = 0;
    int blades = 0;
    float heightRange = 0.0f;
    float minHeight = 0.0f;
    float widthRange = 0.0f;
    float minWidth = 0.0f;
    // Degrees.
    float maxTilt = 0.0f;
    float tiltRange = 0.0f;
    float overlap = 0.0f;
    Array<uint> distribution;
    Array<float> scaleDistribution;

    // Reads the description of a material of the "Grass" class.
    static void ParseGrassMaterial(GrassMatRenderDesc& desc, const Material* material);
    // The relative amounts from "distribution" text (null: not set): the
    // single amount 10000 when the text gives none or only zeros.
    static void ParseDistribution(const char* text, Array<uint>& out);
    // The size factors from "scaledistribution" text; may stay empty.
    static void ParseScaleDistribution(const char* text, Array<float>& out);
    // Whether the plants must be laid out and built again for the other
    // description (a change of overlap alone needs no new geometry).
    bool GeometryDiffers(const GrassMatRenderDesc& other) const;
};

} // namespace qlr
