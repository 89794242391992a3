// The request stream fed to the command loop in this process.  Shared by the
// libFuzzer target and the regression replay of the test suite.
//
// Requests can name files and print commands, and print commands run through
// the shell, so the set-up jails the process before any input is served:
//   - it chroots into the current directory, which must hold the marker file
//     ".vxfuzz-root" (so it is a directory made for the purpose), and serves
//     every input with "scratch/<pid>" inside it as the current directory; no shell
//     exists there and no path outside it can be reached;
//   - in a mount namespace of its own, the jail's /proc holds only this
//     process's entry (for the leak checker), with its descriptor and
//     mapped-file links covered;
//   - it leaves its controlling terminal, so menus find no "/dev/tty";
//   - standard input reads /dev/null, and standard error (the terminal) is
//     sent to /dev/null while an input is served; sanitizer reports keep
//     going to the original standard error;
//   - SIGINT is ignored, so the interrupt bracket never catches it.
// When any step fails the set-up refuses and says why.
//
// The first byte of an input chooses the environment (BATCH, the printgraph
// method, one-file mode, the orientation) and whether an allocation fails.
// With the failure bit, the next two bytes (least significant first) number
// the allocation that fails, counted from 0 over everything the requests
// allocate (see failing_alloc.h); with the sustained bit as well, every later
// allocation of the input fails too.  The rest is the request stream.
#pragma once

#include <dirent.h>
#include <fcntl.h>
#include <sched.h>
#include <sys/ioctl.h>
#include <sys/mman.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "core/bgrp.h"
#include "core/diag.h"
#include "core/interrupt.h"
#include "core/pipe.h"
#include "core/registry.h"
#include "core/saved_params.h"
#include "defer/defer.h"
#include "dpylist/list.h"
#include "dpylist/recorders.h"
#include "dpylist/replay.h"
#include "printer/params.h"
#include "printer/printer.h"
#include "regis/device.h"
#include "regis/regis.h"
#include "runtime/encode.h"
#include "runtime/fileio.h"
#include "server/command_loop.h"
#include "tests/fuzz/failing_alloc.h"

extern "C" [[gnu::weak]] void __sanitizer_set_report_fd(void* fd);

namespace vxfuzz {

// Memory one input may take through the driver's allocation routines before
// it sees "Out of memory": room for large requests, bounded per input.
inline constexpr long kInputAllocBudget = 256L << 10;

struct ProtocolJail {
  bool ready = false;
  std::string scratch;  // this process's directory in the jail, "/scratch/<pid>"
  bool threads_covered = false;  // the /proc links of libFuzzer's threads too
  int request_fd = -1;  // a memory file holding the current input
  int null_fd = -1;     // /dev/null, read and write
  int stderr_fd = -1;   // the original standard error
};

inline ProtocolJail g_jail;

// The first byte's bits.
enum : std::uint8_t {
  kBatch = 1,
  kLaserJet = 2,
  kOneFile = 4,
  kLandscape = 8,
  kFailAllocation = 16,
  kSustainedFailure = 32,
  kSvg = 64,  // the SVG method (when the LaserJet's bit is clear)
};

// The allocation failure an input asks for.
struct FailurePlan {
  bool armed = false;
  bool sustained = false;
  long at = 0;
};

// Takes the first byte (and the failure's number when asked for) off the
// input; returns the environment bits.
inline std::uint8_t take_header(const std::uint8_t*& data, std::size_t& size, FailurePlan& plan) {
  if (size == 0) return 0;
  const std::uint8_t bits = data[0];
  ++data;
  --size;
  if ((bits & kFailAllocation) != 0 && size >= 2) {
    plan = {true, (bits & kSustainedFailure) != 0, data[0] | (static_cast<long>(data[1]) << 8)};
    data += 2;
    size -= 2;
  }
  return bits;
}

inline bool refuse(const char* why) {
  std::fprintf(stderr, "vxfuzz: refusing to run: %s\n", why);
  return false;
}

// Leaves the controlling terminal; true when "/dev/tty" can no longer be
// opened.
inline bool leave_terminal() {
  if (::setsid() < 0) {
    const int tty = ::open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (tty >= 0) {
      ::ioctl(tty, TIOCNOTTY);
      ::close(tty);
    }
  }
  const int tty = ::open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (tty >= 0) {
    ::close(tty);
    return false;
  }
  return true;
}

inline bool hide_links(const std::string& own);

// A mount namespace of our own (with a user namespace when not root), in
// which the jail gets this process's own /proc entry and nothing else of
// /proc: the leak checker reads its maps and threads there, and no other
// process's root can be reached through it.
inline bool private_proc() {
  const int flags = ::geteuid() == 0 ? CLONE_NEWNS : CLONE_NEWUSER | CLONE_NEWNS;
  if (::unshare(flags) != 0) return false;
  if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) return false;
  const std::string pid = std::to_string(::getpid());
  ::mkdir("proc", 0555);
  const std::string own = "proc/" + pid;
  ::mkdir(own.c_str(), 0555);
  if (::mount(("/proc/" + pid).c_str(), own.c_str(), nullptr, MS_BIND | MS_REC, nullptr) != 0) return false;
  if (!hide_links(own)) return false;
  ::unlink("proc/self");
  return ::symlink(pid.c_str(), "proc/self") == 0;
}

// The links of the own /proc entry that lead out of the jail (descriptors
// and mapped files, of the process and of each thread) are covered with
// empty read-only directories.  Called again with the first input, when
// libFuzzer's own threads exist.  Paths are inside the jail.
inline bool hide_links(const std::string& own) {
  const auto cover = [](const std::string& path) {
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return true;
    // Already covered: the empty directory has no entries and is read-only.
    return ::mount("vxfuzz", path.c_str(), "tmpfs", MS_RDONLY, "size=4k") == 0 || errno == EBUSY;
  };
  bool ok = cover(own + "/fd") && cover(own + "/map_files");
  if (DIR* tasks = ::opendir((own + "/task").c_str())) {
    while (const dirent* e = ::readdir(tasks)) {
      if (e->d_name[0] == '.') continue;
      const std::string task = own + "/task/" + e->d_name;
      ok = ok && cover(task + "/fd") && cover(task + "/map_files");
    }
    ::closedir(tasks);
  }
  return ok;
}

inline void reset_driver();

inline bool protocol_setup() {
  ProtocolJail& jail = g_jail;
  if (jail.ready) return true;
  if (::access(".vxfuzz-root", F_OK) != 0)
    return refuse("the current directory has no .vxfuzz-root marker");

  std::signal(SIGINT, SIG_IGN);
  std::signal(SIGPIPE, SIG_IGN);
  vx::init_signals();

  jail.null_fd = ::open("/dev/null", O_RDWR | O_CLOEXEC);
  if (jail.null_fd < 0) return refuse("cannot open /dev/null");
  jail.request_fd = ::memfd_create("vxfuzz-requests", MFD_CLOEXEC);
  if (jail.request_fd < 0) return refuse("cannot create a memory file");
  jail.stderr_fd = ::fcntl(2, F_DUPFD_CLOEXEC, 100);
  if (jail.stderr_fd < 0) return refuse("cannot keep standard error");
  if (__sanitizer_set_report_fd != nullptr)
    __sanitizer_set_report_fd(reinterpret_cast<void*>(static_cast<std::intptr_t>(jail.stderr_fd)));
  if (::dup2(jail.null_fd, 0) < 0) return refuse("cannot point standard input at /dev/null");

  if (!leave_terminal()) return refuse("cannot leave the controlling terminal");
  ::mkdir("scratch", 0755);
  // One directory per process, so several fuzzing processes can share a jail
  // and its corpus.
  const std::string pid = std::to_string(::getpid());
  ::mkdir(("scratch/" + pid).c_str(), 0755);
  jail.scratch = "/scratch/" + pid;
  if (!private_proc()) return refuse("no mount namespace of our own: cannot build the jail");
  if (::chroot(".") != 0) return refuse("chroot failed");
  if (::chdir("/") != 0) return refuse("cannot enter the jail");
  if (::access("/bin/sh", F_OK) == 0) return refuse("a shell exists inside the jail");
  struct stat st {};
  if (::stat(jail.scratch.c_str(), &st) != 0 || !S_ISDIR(st.st_mode))
    return refuse("no scratch directory in the jail");
  reset_driver();
  jail.ready = true;
  return true;
}

// Removes what the driver left in the current directory.
inline void clear_directory() {
  DIR* dir = ::opendir(".");
  if (dir == nullptr) return;
  while (const dirent* e = ::readdir(dir)) {
    if (std::strcmp(e->d_name, ".") == 0 || std::strcmp(e->d_name, "..") == 0) continue;
    ::unlink(e->d_name);
  }
  ::closedir(dir);
}

inline void choose_environment(std::uint8_t bits) {
  const auto set = [](const char* name, bool on, const char* value) {
    if (on) {
      ::setenv(name, value, 1);
    } else {
      ::unsetenv(name);
    }
  };
  set("BATCH", (bits & kBatch) != 0, "1");
  const bool laserjet = (bits & kLaserJet) != 0;
  set("VX_PRINTGRAPH_METHOD", laserjet || (bits & kSvg) != 0, laserjet ? "laserjet" : "svg");
  set("VX_PRINTGRAPH_ONEFILE", (bits & kOneFile) != 0, "yes");
  set("VX_PRINT_ORIENTATION", (bits & kLandscape) != 0, "landscape");
  ::unsetenv("VX_POSTSCRIPT_PRINT_COMMAND");
  ::unsetenv("VX_LASERJET_PRINT_COMMAND");
}

// Everything the driver remembers between requests, back to its start-up
// state, so that each input starts alike and memory does not grow.
inline void reset_driver() {
  vx::reset_command_loop();
  if (vx::cdefer.dfunit > 0) vx::wclosz();
  vx::cdefer = vx::DeferState{};
  vx::delete_displaylist(vx::set_displaylist(nullptr));
  for (const vx::Backend& b : vx::installed_backends())
    if (b.device != nullptr) b.device().reset();
  vx::restore_pparms();
  *vx::g_printer = vx::CurrentPrinterParameters{};
  vx::reset_ps_par();
  vx::g_bgrp.fill(0.0f);
  vx::saved_params.fill(0.0f);
  vx::regis_device().reset();
  vx::refresh_state = vx::RefreshState{};
  vx::decbfl = vx::DecodeState{};
  vx::release_string_store();
  vx::encoder_reset();
  vx::g_alloc_trace = 0;
  vx::g_interrupt_pending = 0;
}

// Serves one input.  Needs protocol_setup() to have succeeded.  Returns how
// many allocations the requests made (up to the failure and past it).
inline long protocol_run(const std::uint8_t* data, std::size_t size) {
  ProtocolJail& jail = g_jail;
  if (!jail.ready) std::abort();
  if (!jail.threads_covered) {
    if (!hide_links("/proc/" + std::to_string(::getpid()))) std::abort();
    jail.threads_covered = true;
  }
  FailurePlan plan;
  const std::uint8_t bits = take_header(data, size, plan);
  ::ftruncate(jail.request_fd, 0);
  std::size_t done = 0;
  while (done < size) {
    const ssize_t w = ::pwrite(jail.request_fd, data + done, size - done, static_cast<off_t>(done));
    if (w <= 0) std::abort();
    done += static_cast<std::size_t>(w);
  }
  ::lseek(jail.request_fd, 0, SEEK_SET);

  choose_environment(bits);
  vx::g_request_fd = jail.request_fd;
  vx::g_reply_fd = jail.null_fd;
  vx::g_alloc_budget = kInputAllocBudget;
  if (::chdir(jail.scratch.c_str()) != 0) std::abort();
  ::dup2(jail.null_fd, 2);

  // Without a failure the allocations are still counted: number -1 is never reached.
  arm_alloc_failure(plan.armed ? plan.at : -1, plan.armed && plan.sustained);
  vx::command_loop();
  const long allocations = disarm_alloc_failure();
  reset_driver();

  ::dup2(jail.stderr_fd, 2);
  clear_directory();
  ::chdir("/");
  vx::g_alloc_budget = -1;
  return allocations;
}

}  // namespace vxfuzz
