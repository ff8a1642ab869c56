// The material files of the headless run: one included file.
#include "materials/harbour.h"
