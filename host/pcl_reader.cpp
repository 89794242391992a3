/*
 * Resets the page and returns false with a fixed message.
 */
#include "host/pcl_reader.h"

namespace vxhost {

bool decode_pcl(std::string_view, PclPage& page, std::string& error) {
  page = PclPage{};
  error = "PCL reading is not available yet";
  return false;
}

}  // namespace vxhost
