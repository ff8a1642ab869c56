// Declarations shared by the engine's shaders. The headless device does not
// shade: only the names, includes and defines of these sources matter.
#ifndef COMMON_HLSL
#define COMMON_HLSL

#ifdef __PS__
#define SHADER_STAGE pixel
#else
#define SHADER_STAGE vertex
#endif

#endif
