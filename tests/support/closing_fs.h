// A file system of one file, served by the test itself through the kernel's
// user-space file system device, whose close fails: the flush that every
// close of the file sends is answered "Disk quota exceeded", as a network
// file system or a quota answers when data written earlier cannot be kept.
// Writes, reads, truncation and attributes work.  Needs root (the mount);
// mounted() says whether it could be had.
#pragma once

#include <mutex>
#include <string>
#include <thread>

namespace vxtest {

class ClosingFs {
 public:
  // Mounts at a fresh directory; the file is "<dir>/<name>", empty.
  explicit ClosingFs(const std::string& name);
  ~ClosingFs();
  ClosingFs(const ClosingFs&) = delete;
  ClosingFs& operator=(const ClosingFs&) = delete;

  bool mounted() const { return mounted_; }
  const std::string& dir() const { return dir_; }
  std::string path() const { return dir_ + "/" + name_; }
  // The file's bytes, as the file system holds them.
  std::string contents();
  int flushes();  // closes answered with the failure

 private:
  void serve();

  std::string name_;
  std::string dir_;
  int device_ = -1;
  bool mounted_ = false;
  std::thread server_;
  std::mutex lock_;
  std::string data_;
  int flushes_ = 0;
};

}  // namespace vxtest
