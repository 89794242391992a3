/*
 * Holds the one NullDevice object that null_device() hands out by reference.
 */
#include "core/null_device.h"

namespace vx {

namespace {
NullDevice the_null_device;
}  // namespace

Device& null_device() { return the_null_device; }

}  // namespace vx
