// The lower folder reaching up: the include the rule refuses.
#pragma once

#include "high/b.h"
