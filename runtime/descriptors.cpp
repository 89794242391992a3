// By-reference wrappers around the descriptor calls.
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

#include "core/diag.h"
#include "core/pipe.h"
#include "runtime/fileio.h"

namespace vx {

namespace {

constexpr mode_t kCreateMode = 0775;

// A fresh file in the current directory, created exclusively so that no
// other file can be put in its place between choosing the name and opening
// it.  mkstemp makes it readable and writable by the owner only.
int create_temporary(std::string* made = nullptr) {
  char name[] = "VXtemp.XXXXXX";
  const int fd = ::mkstemp(name);
  if (fd >= 0 && made != nullptr) *made = name;
  if (fd < 0 && errno == EEXIST) {
    write_stderr("TERMINATING: < cio > too many temporary files - try again\n");
    fabort();
  }
  return fd;
}

}  // namespace

int copen(const char* name, int mode) {
  int flags = 0;
  switch (mode) {
    case 0: flags = O_RDONLY; break;
    case 1: flags = O_WRONLY; break;
    case 2: flags = O_RDWR; break;
    default: errno = EINVAL; return -1;
  }
  return ::open(name, flags);
}

int ccreat(const char* name) {
  if (name[0] == '\0') return create_temporary();
  return ::open(name, O_WRONLY | O_CREAT | O_TRUNC, kCreateMode);
}

int ccreat_new(const char* name, std::string& made) {
  if (name[0] == '\0') {
    const int fd = create_temporary(&made);
    if (fd >= 0) aclose(fd, 1);
    return fd;
  }
  made = name;
  return ::open(name, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, kCreateMode);
}

int sopen(const char* name, int mode) {
  const int fd = mode == 1 ? ccreat(name) : copen(name, mode);
  if (fd >= 0) aclose(fd, 1);
  return fd;
}

void aclose(int unit, int flag) { ::fcntl(unit, F_SETFD, flag != 0 ? FD_CLOEXEC : 0); }

int cseek(int unit, int offset, int whence) {
  int how = SEEK_SET;
  if (whence == 1) how = SEEK_CUR;
  if (whence == 2) how = SEEK_END;
  return static_cast<int>(::lseek(unit, offset, how));
}

int write_whole(int unit, std::string_view bytes, std::size_t& done) {
  return write_all(unit, bytes.data(), bytes.size(), done);
}

void cclose(int unit) { ::close(unit); }

}  // namespace vx
