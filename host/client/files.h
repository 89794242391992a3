// Reading the files vxhost is given, with the system's reason when that
// fails, so that a message can say why; and writing all of some bytes to a
// descriptor.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace vxhost {

// The whole of the file at path into bytes.  On failure returns false and
// leaves the system's reason ("No such file or directory") in why.
bool read_whole(const std::string& path, std::string& bytes, std::string& why);

// "cannot read PATH: WHY", the message for such a failure.
std::string cannot_read(const std::string& path, const std::string& why);

// What write_all does at a descriptor that takes no more bytes just now (a
// non-blocking one that is full): wait until it does, or stop there.
enum class WhenFull { Wait, Stop };

struct WriteResult {
  std::size_t written = 0;  // the bytes written, from the first
  int error = 0;            // 0 when all were written, else the system's reason (EAGAIN: stopped full)
};

// Write all of bytes to fd, again after a signal interrupts a write.
WriteResult write_all(int fd, std::string_view bytes, WhenFull when_full = WhenFull::Wait);

}  // namespace vxhost
