/*
 * Serves a file system of one file, held in memory, by speaking the FUSE protocol directly, so
 * that writes succeed but closing the file reports an exceeded quota. The constructor mounts it
 * and starts a thread in serve, which answers requests until the unmount. The data and the flush
 * count are shared with the calling thread under lock_. Without root or /dev/fuse nothing is
 * mounted and no thread runs.
 */
#include "support/closing_fs.h"

#include <fcntl.h>
#include <linux/fuse.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <vector>

#include "support/driver_fixture.h"

namespace vxtest {

namespace {

constexpr std::uint64_t kFile = 2;  // the node of the one file; the root is 1
constexpr std::uint32_t kMaxWrite = 128 * 1024;

}  // namespace

ClosingFs::ClosingFs(const std::string& name) : name_(name), dir_(scratch_dir()) {
  if (::geteuid() != 0) return;
  device_ = ::open("/dev/fuse", O_RDWR | O_CLOEXEC);
  if (device_ < 0) return;
  const std::string options =
      "fd=" + std::to_string(device_) + ",rootmode=40000,user_id=0,group_id=0,allow_other";
  mounted_ = ::mount("vxtest", dir_.c_str(), "fuse", MS_NOSUID | MS_NODEV, options.c_str()) == 0;
  if (mounted_) server_ = std::thread([this] { serve(); });
}

ClosingFs::~ClosingFs() {
  // The order matters: the unmount makes the blocked read in serve fail, which ends the thread;
  // joining first would wait for ever. The device is closed only when nobody reads it, and the
  // directory can be removed only once it is no longer a mount point.
  if (mounted_) {
    ::umount2(dir_.c_str(), MNT_DETACH);
    server_.join();
  }
  if (device_ >= 0) ::close(device_);
  std::error_code ignored;
  std::filesystem::remove(dir_, ignored);
}

std::string ClosingFs::contents() {
  const std::lock_guard<std::mutex> hold(lock_);
  return data_;
}

int ClosingFs::flushes() {
  const std::lock_guard<std::mutex> hold(lock_);
  return flushes_;
}

void ClosingFs::serve() {
  // The kernel refuses a read whose buffer cannot hold the largest write plus its headers, hence
  // the extra room.
  std::vector<char> in(kMaxWrite + 64 * 1024);
  std::vector<char> out;
  // Header and body go out in one write, since the kernel takes each write as one whole answer.
  // error is 0 or a negative errno, and with an error no body is sent.
  auto reply = [&](const fuse_in_header& h, int error, const void* body, std::size_t n) {
    fuse_out_header o{};
    o.len = static_cast<std::uint32_t>(sizeof o + (error == 0 ? n : 0));
    o.error = error;
    o.unique = h.unique;
    out.assign(reinterpret_cast<const char*>(&o), reinterpret_cast<const char*>(&o) + sizeof o);
    if (error == 0 && n > 0) out.insert(out.end(), static_cast<const char*>(body), static_cast<const char*>(body) + n);
    if (::write(device_, out.data(), out.size()) < 0) {
      // The request was interrupted meanwhile; nothing waits for the answer.
    }
  };
  // Reads data_, so the caller must hold lock_. Blocks are 512 bytes, rounded up: 513 bytes make
  // 2.
  auto attributes = [&](std::uint64_t node) {
    fuse_attr a{};
    a.ino = node;
    a.nlink = 1;
    a.blksize = 4096;
    if (node == kFile) {
      a.mode = S_IFREG | 0666;
      a.size = data_.size();
      a.blocks = (a.size + 511) / 512;
    } else {
      a.mode = S_IFDIR | 0777;
      a.nlink = 2;
    }
    return a;
  };
  for (;;) {
    const ssize_t got = ::read(device_, in.data(), in.size());
    if (got < 0 && (errno == EINTR || errno == ENOENT || errno == EAGAIN)) continue;
    // The cast keeps the comparison signed; otherwise a result of -1 would count as a huge size
    // and pass.
    if (got < static_cast<ssize_t>(sizeof(fuse_in_header))) return;  // unmounted
    fuse_in_header h;
    std::memcpy(&h, in.data(), sizeof h);
    const char* body = in.data() + sizeof h;
    // Taken after the blocking read, so contents and flushes never wait for the next request.
    const std::lock_guard<std::mutex> hold(lock_);
    switch (h.opcode) {
      case FUSE_INIT: {
        fuse_init_out o{};
        o.major = FUSE_KERNEL_VERSION;
        o.minor = 31;
        o.max_readahead = 0;
        o.max_background = 4;
        o.congestion_threshold = 3;
        o.max_write = kMaxWrite;
        o.time_gran = 1;
        reply(h, 0, &o, sizeof o);
        break;
      }
      case FUSE_LOOKUP: {
        if (h.nodeid != FUSE_ROOT_ID || name_ != body) {
          reply(h, -ENOENT, nullptr, 0);
          break;
        }
        fuse_entry_out o{};
        o.nodeid = kFile;
        o.attr = attributes(kFile);
        reply(h, 0, &o, sizeof o);
        break;
      }
      case FUSE_GETATTR: {
        fuse_attr_out o{};
        o.attr = attributes(h.nodeid);
        reply(h, 0, &o, sizeof o);
        break;
      }
      case FUSE_SETATTR: {
        fuse_setattr_in s;
        std::memcpy(&s, body, sizeof s);
        // Only a change of size takes effect; other changes are answered with the attributes as
        // they stand.
        if ((s.valid & FATTR_SIZE) != 0) data_.resize(s.size);
        fuse_attr_out o{};
        o.attr = attributes(h.nodeid);
        reply(h, 0, &o, sizeof o);
        break;
      }
      case FUSE_OPEN: {
        fuse_open_out o{};
        o.fh = 1;
        // Bypasses the page cache, so each write reaches data_ before the writer's call returns.
        o.open_flags = FOPEN_DIRECT_IO;
        reply(h, 0, &o, sizeof o);
        break;
      }
      case FUSE_READ: {
        fuse_read_in r;
        std::memcpy(&r, body, sizeof r);
        // Clamped to the data: with 10 bytes, a read of 4 at offset 8 gives 2, and one at offset
        // 20 gives none, which is end of file.
        const std::size_t from = std::min<std::size_t>(r.offset, data_.size());
        const std::size_t n = std::min<std::size_t>(r.size, data_.size() - from);
        reply(h, 0, data_.data() + from, n);
        break;
      }
      case FUSE_WRITE: {
        fuse_write_in w;
        std::memcpy(&w, body, sizeof w);
        if (data_.size() < w.offset + w.size) data_.resize(w.offset + w.size);
        std::memcpy(data_.data() + w.offset, body + sizeof w, w.size);
        fuse_write_out o{};
        o.size = w.size;
        reply(h, 0, &o, sizeof o);
        break;
      }
      case FUSE_FLUSH:
        // The kernel sends this at each close of a descriptor and hands the error to close, after
        // the writes have succeeded.
        ++flushes_;
        reply(h, -EDQUOT, nullptr, 0);
        break;
      case FUSE_RELEASE:
      case FUSE_DESTROY: reply(h, 0, nullptr, 0); break;
      case FUSE_FORGET:
      case FUSE_BATCH_FORGET:
      case FUSE_INTERRUPT: break;  // no answer is expected
      default: reply(h, -ENOSYS, nullptr, 0); break;
    }
  }
}

}  // namespace vxtest
