// A back-end made for the tests: it draws nothing and writes down every call
// it receives, in a line each, to "standin.log" in the current directory
// when a replay into it wraps up.  It is registered by one line of a table
// of methods, as a real back-end is (standin_driver.cpp).
#pragma once

#include "core/device.h"

namespace vxtest {

vx::Device& standin_device();

}  // namespace vxtest
