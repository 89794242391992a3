/*
 * Writes files through a buffer, finds a name under which a file can be created, and hands
 * finished files to a print command. Bytes pass from put or print through the buffer to the
 * descriptor; the first error is kept in error_, later bytes are dropped, and close returns that
 * error for close_output to report. Opening functions leave the reason for a failure in errno,
 * which decides whether another name is tried. A file must be closed before deliver_output, or the
 * command could miss bytes still in the buffer.
 */
#include "printer/output_file.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "core/diag.h"
#include "core/startup.h"
#include "printer/printer.h"
#include "runtime/fileio.h"

namespace vx {

namespace {

constexpr std::size_t kFlushAt = 1 << 16;
// Names tried in /tmp before giving up.
constexpr int kTmpAttempts = 100;
// Generated names that other processes may take one after another before
// ours is created.
constexpr int kTakenAttempts = 1000;

// Truncate and Append follow a symbolic link, the other two refuse one. Exclusive leaves the
// switch for the last return.
int open_flags(OpenHow how) {
  switch (how) {
    case OpenHow::Truncate: return O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC;
    case OpenHow::Append: return O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC;
    case OpenHow::AppendOwn:
      return O_WRONLY | O_CREAT | O_APPEND | O_NOFOLLOW | O_CLOEXEC;
    case OpenHow::Exclusive: break;
  }
  return O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC;
}

int open_retrying(const char* path, int flags) {
  int fd;
  do fd = ::open(path, flags, 0666);
  while (fd < 0 && errno == EINTR);
  return fd;
}

// A file this process created in /tmp earlier, opened to append to it: it
// must still be a plain file of ours that nothing else links to.
int reopen_own(const std::string& name) {
  // Without O_CREAT a file that has since vanished is not made anew; the open fails instead.
  const int fd = open_retrying(name.c_str(), O_WRONLY | O_APPEND | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return fd;
  struct stat st {};
  // The checks use the descriptor, not the name, so they hold for the very file that will be
  // written. EEXIST is set after the close, which may change errno, and sends open_output on to
  // its next candidate.
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != ::geteuid() ||
      st.st_nlink != 1) {
    ::close(fd);
    errno = EEXIST;
    return -1;
  }
  return fd;
}

}  // namespace

bool OutputFile::open(const std::string& path, OpenHow how) {
  // The new file is opened before adopt closes the old one, so after a failure the old one is
  // still open.
  const int fd = open_retrying(path.c_str(), open_flags(how));
  if (fd < 0) return false;
  adopt(fd, path);
  return true;
}

void OutputFile::adopt(int fd, const std::string& path) {
  close();
  fd_ = fd;
  name_ = path;
  guard_memory([&] { buffer_.reserve(kFlushAt); });
}

void OutputFile::put(std::string_view bytes) {
  if (fd_ < 0) return;
  // The buffer never grows past the room it got when the file was opened:
  // a file of any length is written without taking more memory.
  if (buffer_.size() + bytes.size() > buffer_.capacity()) write_out();
  if (bytes.size() > buffer_.capacity()) {
    std::size_t done = 0;
    if (error_ == 0) error_ = write_whole(fd_, bytes, done);
    return;
  }
  buffer_.append(bytes);
  if (buffer_.size() >= kFlushAt) write_out();
}

void OutputFile::print(const char* fmt, ...) {
  if (fd_ < 0) return;
  char small[256];
  va_list args;
  va_start(args, fmt);
  va_list again;
  va_copy(again, args);
  const int n = std::vsnprintf(small, sizeof small, fmt, args);
  va_end(args);
  if (n < 0) {
    if (error_ == 0) error_ = EINVAL;
  } else if (static_cast<std::size_t>(n) < sizeof small) {
    put(std::string_view(small, static_cast<std::size_t>(n)));
  } else {
    std::string big;
    guard_memory([&] { big.resize(static_cast<std::size_t>(n) + 1); });
    std::vsnprintf(big.data(), big.size(), fmt, again);
    big.resize(static_cast<std::size_t>(n));
    put(big);
  }
  va_end(again);
}

// After a failure the rest is dropped: the file is already incomplete.
void OutputFile::write_out() {
  std::size_t done = 0;
  if (error_ == 0) error_ = write_whole(fd_, buffer_, done);
  buffer_.clear();
}

void OutputFile::flush() {
  if (fd_ >= 0 && !buffer_.empty()) write_out();
}

// Drops the unwritten bytes and shortens the file to length. Pipes and devices are left as they
// are, and an earlier error stays recorded.
void OutputFile::cut_back(long long length) {
  if (fd_ < 0) return;
  buffer_.clear();
  struct stat st {};
  if (::fstat(fd_, &st) != 0 || !S_ISREG(st.st_mode)) return;
  if ((::ftruncate(fd_, static_cast<off_t>(length)) != 0 ||
       ::lseek(fd_, static_cast<off_t>(length), SEEK_SET) < 0) &&
      error_ == 0) {
    error_ = errno;
  }
}

// Compares device and inode, so the answer is false once the name has been removed or given to
// another file.
bool OutputFile::name_leads_here() const {
  struct stat named {
  }, open{};
  return fd_ >= 0 && ::stat(name_.c_str(), &named) == 0 && ::fstat(fd_, &open) == 0 &&
         named.st_dev == open.st_dev && named.st_ino == open.st_ino;
}

// Bytes still in the buffer are not counted; call flush first to include them.
long long OutputFile::length() const {
  struct stat st {};
  if (fd_ < 0 || ::fstat(fd_, &st) != 0 || !S_ISREG(st.st_mode)) return 0;
  return static_cast<long long>(st.st_size);
}

FileLock OutputFile::lock() {
  int r;
  do r = ::flock(fd_, LOCK_EX | LOCK_NB);
  while (r != 0 && errno == EINTR);
  if (r == 0) return FileLock::Held;
  return errno == EWOULDBLOCK ? FileLock::Busy : FileLock::Unsupported;
}

int OutputFile::close() {
  if (fd_ < 0) return 0;
  flush();
  // An interrupted close is neither repeated nor counted as an error: on Linux the descriptor is
  // already released by then.
  if (::close(fd_) != 0 && error_ == 0 && errno != EINTR) error_ = errno;
  fd_ = -1;
  buffer_.clear();
  const int error = error_;
  error_ = 0;
  return error;
}

std::string numbered_name(const std::string& name, int attempt) {
  return attempt == 0 ? name : name + "." + std::to_string(attempt);
}

// Tries name first, asking another for a new one only while an Exclusive name is taken, then up to
// 100 candidates. An empty name skips the first stage and an empty candidate ends the second. A
// taken candidate equal to own is reopened for appending.
bool open_output(OutputFile& out, const std::string& name, OpenHow how,
                 const FallbackMessages& messages, const TmpCandidate& candidate,
                 const std::string& own, const NameSource& another) {
  std::string here = name;
  for (int attempt = 0; !here.empty(); ++attempt) {
    if (out.open(here, how)) return true;
    // Only a generated name that was taken is followed by another.
    if (how != OpenHow::Exclusive || errno != EEXIST || !another || attempt + 1 >= kTakenAttempts)
      break;
    here = another();
  }
  dmerro(dmtext(messages.cannot_open_here, here.c_str()).c_str());
  std::string tmp_name;
  for (int attempt = 0; attempt < kTmpAttempts; ++attempt) {
    tmp_name = candidate(attempt);
    if (tmp_name.empty()) break;
    if (out.open(tmp_name, OpenHow::Exclusive)) return true;
    if (errno == EEXIST && !own.empty() && tmp_name == own) {
      const int fd = reopen_own(tmp_name);
      if (fd >= 0) {
        out.adopt(fd, tmp_name);
        return true;
      }
    }
    // Only a name that is taken sends us on to the next one.
    if (errno != EEXIST && errno != ELOOP) break;
  }
  dmerro(dmtext(messages.cannot_open, tmp_name.c_str()).c_str());
  return false;
}

bool open_beside(OutputFile& out, const std::string& target) {
  const std::size_t slash = target.rfind('/');
  // "/a/b.ps" gives "/a/"; a target without a slash gives an empty dir, hence the current
  // directory.
  const std::string dir = slash == std::string::npos ? std::string() : target.substr(0, slash + 1);
  int error = EEXIST;
  for (int attempt = 0; attempt < kTmpAttempts && error == EEXIST; ++attempt) {
    std::string templ = dir + "ps.new.XXXXXXX";
    const std::string name = mktempx(templ.data());
    if (name.empty()) {
      error = errno != 0 ? errno : EEXIST;
      break;
    }
    if (out.open(name, OpenHow::Exclusive)) return true;
    error = errno;
  }
  // The saved value is put back so that the caller finds the reason for the failure in errno.
  errno = error;
  return false;
}

bool close_output(OutputFile& out, const std::string& shown) {
  // The name is copied before the close, since the report comes after it.
  const std::string name = shown.empty() ? out.name() : shown;
  const bool was_open = out.is_open();
  const int error = out.close();
  if (was_open && error != 0) {
    report_write_error(name, error);
    return false;
  }
  return true;
}

// The name is quoted for the shell: it's.ps becomes 'it'\''s.ps'. A leading '-' gets "./" in
// front, so the command does not take the file for an option.
std::string print_command_line(const std::string& command, const std::string& file) {
  const std::string name = file.starts_with('-') ? "./" + file : file;
  std::string line = command + " '";
  for (const char c : name) {
    if (c == '\'') {
      line += "'\\''";
    } else {
      line += c;
    }
  }
  line += "' &";
  return line;
}

void deliver_output(const std::string& file, const std::string& command,
                    const PrintMessages& messages) {
  if (command.empty()) {
    dmstat(dmtext(messages.generated, file.c_str()).c_str());
    return;
  }
  const std::string line = print_command_line(command, file);
  dmstat(dmtext(messages.executing, line.c_str()).c_str());
  const int status = [&] {
    const DefaultSignalsForChild for_the_command;
    return std::system(line.c_str());
  }();
  // The line ends in "&", so the shell does not wait: a nonzero status means that the command
  // could not be launched, not that printing failed.
  if (status != 0) dmerro(dmtext(messages.failed, status).c_str());
}

}  // namespace vx
