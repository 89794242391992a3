// The lower room reaching up to the higher one: refused.
#pragma once

#include "house/top/d.h"
