// The higher folder including the lower one, as declared.
#pragma once

#include "low/a.h"
