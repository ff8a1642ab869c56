// The material files of the headless run: the included files.
#include "materials/harbour.h"
#include "materials/quay.h"
#include "materials/crew.h"
#include "materials/terrain.h"
#include "materials/sky.h"
#include "materials/particles.h"
#include "materials/postprocess.h"
#include "materials/raindrops.h"
