/* A library that process tests preload into the driver (LD_PRELOAD) to make
 * a file fault happen at a chosen moment.  The environment says which files
 * and when:
 *
 *   VX_SHIM_PATH           a pattern (fnmatch, '*' also matching '/') for the
 *                          absolute paths of the files concerned
 *   VX_SHIM_KILL_AT_WRITE  k: the process kills itself with SIGKILL at its
 *                          k-th write to such a file, before that write is
 *                          made (write, writev, pwrite, pwritev)
 *   VX_SHIM_TAKE_OPENS     n: the first n exclusive creations (O_CREAT |
 *                          O_EXCL) of such files find the name taken: the
 *                          file is created just before, holding one line,
 *                          as if another process had won the name
 *
 * Without VX_SHIM_PATH the library changes nothing.  A descriptor's path is
 * read from /proc/self/fd; a relative name being opened is taken from the
 * current directory. */
#undef _FORTIFY_SOURCE
#define _GNU_SOURCE
#include <dlfcn.h>
#include <fcntl.h>
#include <fnmatch.h>
#include <limits.h>
#include <signal.h>
#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <sys/uio.h>
#include <unistd.h>

static long writes_seen;
static long creations_seen;

static const char* pattern(void) {
  const char* p = getenv("VX_SHIM_PATH");
  return p != NULL && p[0] != '\0' ? p : NULL;
}

static long setting(const char* name) {
  const char* v = getenv(name);
  return v != NULL ? atol(v) : 0;
}

static int path_matches(const char* path) {
  const char* p = pattern();
  return p != NULL && fnmatch(p, path, 0) == 0;
}

static int fd_matches(int fd) {
  if (pattern() == NULL) return 0;
  char link[64];
  char path[PATH_MAX];
  snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
  const ssize_t n = readlink(link, path, sizeof path - 1);
  if (n <= 0) return 0;
  path[n] = '\0';
  return path_matches(path);
}

/* Called before every write: dies at the chosen one. */
static void before_write(int fd) {
  const long k = setting("VX_SHIM_KILL_AT_WRITE");
  if (k <= 0 || !fd_matches(fd)) return;
  if (++writes_seen >= k) kill(getpid(), SIGKILL);
}

typedef int (*open_fn)(const char*, int, ...);
typedef int (*openat_fn)(int, const char*, int, ...);
typedef ssize_t (*write_fn)(int, const void*, size_t);

static open_fn real_open(void) {
  static open_fn f;
  if (f == NULL) f = (open_fn)dlsym(RTLD_NEXT, "open");
  return f;
}

static write_fn real_write(void) {
  static write_fn f;
  if (f == NULL) f = (write_fn)dlsym(RTLD_NEXT, "write");
  return f;
}

/* Called before every open: takes the name first when that is asked for. */
static void before_open(int dirfd, const char* path, int flags) {
  const long n = setting("VX_SHIM_TAKE_OPENS");
  if (n <= 0 || creations_seen >= n || pattern() == NULL) return;
  if ((flags & (O_CREAT | O_EXCL)) != (O_CREAT | O_EXCL)) return;
  char full[PATH_MAX * 2];
  if (path[0] == '/') {
    snprintf(full, sizeof full, "%s", path);
  } else {
    char base[PATH_MAX] = "";
    if (dirfd == AT_FDCWD) {
      if (getcwd(base, sizeof base) == NULL) return;
    } else {
      char link[64];
      snprintf(link, sizeof link, "/proc/self/fd/%d", dirfd);
      const ssize_t len = readlink(link, base, sizeof base - 1);
      if (len <= 0) return;
      base[len] = '\0';
    }
    snprintf(full, sizeof full, "%s/%s", base, path);
  }
  if (!path_matches(full)) return;
  ++creations_seen;
  const int fd = real_open()(full, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  if (fd < 0) return;
  static const char line[] = "taken by another process\n";
  if (real_write()(fd, line, sizeof line - 1) < 0) { /* the name is taken all the same */ }
  close(fd);
}

static mode_t mode_of(int flags, va_list args) {
  return (flags & O_CREAT) != 0 || (flags & O_TMPFILE) == O_TMPFILE ? (mode_t)va_arg(args, int) : 0;
}

int open(const char* path, int flags, ...) {
  va_list args;
  va_start(args, flags);
  const mode_t mode = mode_of(flags, args);
  va_end(args);
  before_open(AT_FDCWD, path, flags);
  return real_open()(path, flags, mode);
}

int open64(const char* path, int flags, ...) {
  va_list args;
  va_start(args, flags);
  const mode_t mode = mode_of(flags, args);
  va_end(args);
  before_open(AT_FDCWD, path, flags);
  static open_fn f;
  if (f == NULL) f = (open_fn)dlsym(RTLD_NEXT, "open64");
  return f(path, flags, mode);
}

int openat(int dirfd, const char* path, int flags, ...) {
  va_list args;
  va_start(args, flags);
  const mode_t mode = mode_of(flags, args);
  va_end(args);
  before_open(dirfd, path, flags);
  static openat_fn f;
  if (f == NULL) f = (openat_fn)dlsym(RTLD_NEXT, "openat");
  return f(dirfd, path, flags, mode);
}

ssize_t write(int fd, const void* buf, size_t n) {
  before_write(fd);
  return real_write()(fd, buf, n);
}

ssize_t writev(int fd, const struct iovec* iov, int count) {
  static ssize_t (*f)(int, const struct iovec*, int);
  if (f == NULL) f = (ssize_t (*)(int, const struct iovec*, int))dlsym(RTLD_NEXT, "writev");
  before_write(fd);
  return f(fd, iov, count);
}

ssize_t pwrite(int fd, const void* buf, size_t n, off_t offset) {
  static ssize_t (*f)(int, const void*, size_t, off_t);
  if (f == NULL) f = (ssize_t (*)(int, const void*, size_t, off_t))dlsym(RTLD_NEXT, "pwrite");
  before_write(fd);
  return f(fd, buf, n, offset);
}

ssize_t pwrite64(int fd, const void* buf, size_t n, off64_t offset) {
  static ssize_t (*f)(int, const void*, size_t, off64_t);
  if (f == NULL) f = (ssize_t (*)(int, const void*, size_t, off64_t))dlsym(RTLD_NEXT, "pwrite64");
  before_write(fd);
  return f(fd, buf, n, offset);
}

ssize_t pwritev(int fd, const struct iovec* iov, int count, off_t offset) {
  static ssize_t (*f)(int, const struct iovec*, int, off_t);
  if (f == NULL) f = (ssize_t (*)(int, const struct iovec*, int, off_t))dlsym(RTLD_NEXT, "pwritev");
  before_write(fd);
  return f(fd, iov, count, offset);
}
