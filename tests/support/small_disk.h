// A small tmpfs mounted for a test (root only) in a scratch folder of its
// own, unmounted and removed at the end: a disk that fills up for real.
#pragma once

#include <fcntl.h>
#include <sys/mount.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <string>

#include "support/driver_fixture.h"

namespace vxtest {

class SmallDisk {
 public:
  // size as tmpfs takes it: "64k", "1m".
  explicit SmallDisk(const char* size) : dir_(scratch_dir()) {
    const std::string options = std::string("size=") + size + ",mode=0777";
    mounted_ = ::geteuid() == 0 && ::mount("vxtest", dir_.c_str(), "tmpfs", 0, options.c_str()) == 0;
  }
  ~SmallDisk() {
    if (mounted_) ::umount2(dir_.c_str(), MNT_DETACH);
    std::error_code ignored;
    std::filesystem::remove_all(dir_, ignored);
  }
  SmallDisk(const SmallDisk&) = delete;
  SmallDisk& operator=(const SmallDisk&) = delete;

  bool mounted() const { return mounted_; }
  const std::string& dir() const { return dir_; }
  // Fill what is left with one file.
  void fill() const {
    const int fd = ::open((dir_ + "/filler").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    const std::string block(4096, 'f');
    while (fd >= 0 && ::write(fd, block.data(), block.size()) > 0) {
    }
    const char one = 'f';
    while (fd >= 0 && ::write(fd, &one, 1) > 0) {
    }
    if (fd >= 0) ::close(fd);
  }
  // Fill it, then give back room bytes.
  void fill_leaving(std::uintmax_t room) const {
    fill();
    const std::string filler = dir_ + "/filler";
    std::filesystem::resize_file(filler, std::filesystem::file_size(filler) - room);
  }

 private:
  std::string dir_;
  bool mounted_ = false;
};

}  // namespace vxtest
