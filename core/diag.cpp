/*
 * Sends messages to standard error, each message line in one write, and ends a request that cannot
 * go on. An allocation failure goes through out_of_memory, which reports it, to zzabt, which
 * ignores SIGINT, writes the reply byte and throws RequestExit. dmfmt formats into the shared
 * dmbuf, so its result lasts until the next dmfmt call; dmtext returns its own string.
 */
#include "core/diag.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cerrno>

#include <cstdarg>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "core/interrupt.h"
#include "core/pipe.h"

namespace vx {

namespace {

// Every message routine writes the text and a newline in one call.  No
// memory is taken: the out-of-memory message must get out when none is left.
void message_line(const char* msg) {
  const char* text = msg != nullptr ? msg : "";
  write_line(2, text, std::strlen(text));
}

// Bytes that must all go out; a write error is not reported.
void send(int fd, const char* data, std::size_t n) {
  std::size_t done = 0;
  write_all(fd, data, n, done);
}

}  // namespace

const char* dmfmt(const char* fmt, ...) {
  va_list ap;
  va_start(ap, fmt);
  std::vsnprintf(dmbuf, kDmbufSize, fmt, ap);
  va_end(ap);
  return dmbuf;
}

std::string dmtext(const char* fmt, ...) {
  va_list ap;
  va_start(ap, fmt);
  va_list again;
  // The measuring pass uses up ap, so the second pass needs a copy.
  va_copy(again, ap);
  const int n = std::vsnprintf(nullptr, 0, fmt, ap);
  va_end(ap);
  std::string text;
  try {
    // One byte more than n, for the terminator vsnprintf writes; the last resize drops it.
    if (n > 0) text.resize(static_cast<std::size_t>(n) + 1);
  } catch (const std::bad_alloc&) {
    // out_of_memory throws, so the copy has to be ended first.
    va_end(again);
    out_of_memory();
  }
  if (n > 0) {
    std::vsnprintf(text.data(), text.size(), fmt, again);
    text.resize(static_cast<std::size_t>(n));
  }
  va_end(again);
  return text;
}

void dmdiag(const char* msg) { message_line(msg); }
void dmfatl(const char* msg) { message_line(msg); }
void dmerro(const char* msg) { message_line(msg); }
void dmprog(const char* msg) { message_line(msg); }
void dmstat(const char* msg) { message_line(msg); }

void report_write_error(const std::string& name, int error) {
  dmerro(dmtext("Error writing '%s': %s", name.c_str(), std::strerror(error)).c_str());
}

std::string shown_name(const std::string& name) {
  std::string shown;
  guard_memory([&] {
    shown.reserve(name.size());
    for (const char c : name) {
      // Unsigned, or bytes from 0x80 up could compare as negative and be escaped as controls.
      const auto u = static_cast<unsigned char>(c);
      if (c == '\\' || c == '\n' || c == '\t') {
        shown += '\\';
        shown += c == '\n' ? 'n' : c == '\t' ? 't' : '\\';
      } else if (u < 0x20 || u == 0x7f) {
        shown += '\\';
        // Three octal digits, high bits first: the escape byte, 27, gives 0, 3, 3.
        shown += static_cast<char>('0' + (u >> 6));
        shown += static_cast<char>('0' + ((u >> 3) & 7));
        shown += static_cast<char>('0' + (u & 7));
      } else {
        shown += c;
      }
    }
  });
  return shown;
}

void write_stderr(const char* text) { send(2, text, std::strlen(text)); }

void zzabt() {
  ignore_sigint();
  const char reply = 'A';
  send(g_reply_fd, &reply, 1);
  throw RequestExit{reply};
}

void report_out_of_memory() {
  g_alloc_trace = 1;
  dmfatl("Out of memory. Restart TALVEX.");
}

void out_of_memory() {
  report_out_of_memory();
  zzabt();
}

void populate_pages(void* p, std::size_t n) {
#ifdef MADV_POPULATE_WRITE
  const auto page = static_cast<std::uintptr_t>(::sysconf(_SC_PAGESIZE));
  // madvise needs a page-aligned start. With 4096-byte pages, p = 0x5010 and n = 0x100 give from =
  // 0x5000 and a length of 0x110.
  const auto from = reinterpret_cast<std::uintptr_t>(p) & ~(page - 1);
  const auto to = reinterpret_cast<std::uintptr_t>(p) + n;
  if (n > 0) (void)::madvise(reinterpret_cast<void*>(from), to - from, MADV_POPULATE_WRITE);
#else
  (void)p;
  (void)n;
#endif
}

// Overwrites dmbuf, so text formatted there does not survive a traced allocation.
void trace_calloc(long count, long size, const void* block) {
  dmdiag(dmfmt("my_calloc : (%ld*%ld) %d.", count, size,
               static_cast<int>(reinterpret_cast<std::intptr_t>(block))));
}

void fabort() { std::abort(); }

}  // namespace vx
