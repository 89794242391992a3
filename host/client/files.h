// Reading the files vxhost is given, with the system's reason when that
// fails, so that a message can say why.
#pragma once

#include <string>

namespace vxhost {

// The whole of the file at path into bytes.  On failure returns false and
// leaves the system's reason ("No such file or directory") in why.
bool read_whole(const std::string& path, std::string& bytes, std::string& why);

// "cannot read PATH: WHY", the message for such a failure.
std::string cannot_read(const std::string& path, const std::string& why);

}  // namespace vxhost
