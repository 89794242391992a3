// The higher room including the lower one, as declared, and a folder
// outside the house, which it does not declare: refused.
#pragma once

#include "house/bottom/c.h"
#include "low/a.h"
