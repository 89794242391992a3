// The text parsers fuzzed one by one: the printgraph option string, the
// field decoding of the deferred-file runtime, the ReGIS and PCL previews,
// the deferred-file reader of vxhost and the driver's check of a deferred
// file before it appends to it.  Shared by the libFuzzer targets and the
// regression replay of the test suite; each entry takes any bytes.
#pragma once

#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/diag.h"
#include "core/pipe.h"
#include "defer/file_check.h"
#include "host/formats/deferred_reader.h"
#include "host/formats/pcl_reader.h"
#include "host/formats/preview_pcl.h"
#include "host/screen/preview_regis.h"
#include "printer/params.h"
#include "printer/printer.h"
#include "runtime/encode.h"
#include "runtime/fileio.h"
#include "server/backends.h"
#include "tests/fuzz/quiet_stderr.h"

namespace vxfuzz {

inline std::string_view as_text(const std::uint8_t* data, std::size_t size) {
  return {reinterpret_cast<const char*>(data), size};
}

// The option string as the driver gets it: up to the first NUL.
inline void run_pparms(const std::uint8_t* data, std::size_t size) {
  QuietStderr quiet;
  vx::g_reply_fd = g_quiet.null_fd;
  const std::string options(as_text(data, size));
  *vx::g_printer = vx::CurrentPrinterParameters{};
  vx::install_driver_backends();
  try {
    vx::save_pparms();
    vx::pparms(options.c_str());
    // Everything read back must still be a terminated field.
    (void)vx::PrGetMethod();
    (void)vx::PrGetPostScriptCommand();
    (void)vx::PrGetLaserJetCommand();
    (void)vx::PrGetOutputFilename();
    (void)vx::PrGetOutputTempfilename();
    (void)vx::PrGetPapersize();
    vx::print_pparms();
  } catch (const vx::RequestExit&) {
  }
  vx::restore_pparms();
  *vx::g_printer = vx::CurrentPrinterParameters{};
}

// The bytes as the lines of a deferred file, decoded field by field.  The
// first byte chooses strict or lenient decoding, the receiving width and the
// flag of decs00; decoding goes on to the end of the input.
inline void run_decode(const std::uint8_t* data, std::size_t size) {
  QuietStderr quiet;
  vx::g_reply_fd = g_quiet.null_fd;
  const std::uint8_t bits = size > 0 ? data[0] : 0;
  if (size > 0) {
    ++data;
    --size;
  }
  const int fd = ::memfd_create("vxfuzz-decode", MFD_CLOEXEC);
  if (fd < 0) std::abort();
  if (size > 0 && ::write(fd, data, size) != static_cast<ssize_t>(size)) std::abort();
  ::lseek(fd, 0, SEEK_SET);

  vx::decbfl = vx::DecodeState{};
  vx::decbfl.unit = fd;
  vx::decbfl.strict = bits & 1;
  vx::decbfl.pos = vx::kDecodeColumns;  // the first field reads the first line
  const int flag = (bits >> 1) & 1;
  const int width = 1 + ((bits >> 2) & 63) * 5;
  char variable[vx::kDecodeColumns + 1];
  // Each call consumes a field or a line; the bound only guards the loop.
  for (std::size_t calls = 0; calls <= size + 1; ++calls) {
    try {
      vx::decs00(flag, variable, width);
    } catch (const vx::RequestExit&) {
      // Strict decoding aborts on an error; lenient decoding clears it here.
      vx::decbfl.error_pending = 0;
    }
    if (vx::decbfl.status < 0) break;
  }
  ::close(fd);
  vx::decbfl = vx::DecodeState{};
  vx::release_string_store();
  vx::encoder_reset();
}

inline void run_preview_regis(const std::uint8_t* data, std::size_t size) {
  // The picture is a plain copy of the screen; the parsing is what is fuzzed.
  (void)vxhost::render_regis(as_text(data, size));
}

// The first byte chooses the reduction factor of the picture.
inline void run_preview_pcl(const std::uint8_t* data, std::size_t size) {
  const int factor = size > 0 ? 1 + data[0] % 8 : 3;
  if (size > 0) {
    ++data;
    --size;
  }
  vxhost::PclPage page;
  std::string error;
  if (vxhost::decode_pcl(as_text(data, size), page, error)) (void)vxhost::page_image(page, factor);
}

// The records and the error line of a deferred file read by reader.
inline std::pair<std::vector<vxhost::DeferredRecord>, int> deferred_records(vxhost::DeferredReader& reader) {
  std::vector<vxhost::DeferredRecord> records;
  try {
    for (vxhost::DeferredRecord r; reader.next(r);) records.push_back(std::move(r));
  } catch (const vxhost::DeferredFormatError& e) {
    return {std::move(records), e.line()};
  }
  return {std::move(records), 0};
}

// The deferred-file reader on any bytes: read from a descriptor in pieces
// it gives the records and the error of the bytes in memory.
inline void run_deferred_reader(const std::uint8_t* data, std::size_t size) {
  vxhost::DeferredReader in_memory(as_text(data, size));
  const auto expected = deferred_records(in_memory);
  const int fd = ::memfd_create("vxfuzz-deferred", MFD_CLOEXEC);
  if (fd < 0) std::abort();
  if (size > 0 && ::write(fd, data, size) != static_cast<ssize_t>(size)) std::abort();
  if (::lseek(fd, 0, SEEK_SET) != 0) std::abort();
  vxhost::DeferredReader from_file(fd, static_cast<long long>(size));
  const auto got = deferred_records(from_file);
  ::close(fd);
  if (got.second != expected.second || got.first.size() != expected.first.size()) std::abort();
  for (std::size_t i = 0; i < got.first.size(); ++i) {
    const vxhost::DeferredRecord& a = got.first[i];
    const vxhost::DeferredRecord& b = expected.first[i];
    if (a.kind != b.kind || a.line != b.line || a.x != b.x || a.pairs != b.pairs || a.text != b.text ||
        a.blanks != b.blanks)
      std::abort();
  }
}

// The driver's check of a deferred file before it appends to it, on any
// bytes: read from a file in pieces it answers as on the bytes in memory;
// what it keeps is whole when checked again; and what it keeps reads back
// with the reader of vxhost, unless the reader refuses a number the encoder
// may write (nan, inf, a value or a count beyond the reader's limits).
inline void run_deferred_check(const std::uint8_t* data, std::size_t size) {
  using vx::deferred::FileState;
  const std::string_view text = as_text(data, size);
  const vx::deferred::FileCheck check = vx::deferred::check_text(text);
  const int fd = ::memfd_create("vxfuzz-check", MFD_CLOEXEC);
  if (fd < 0) std::abort();
  if (size > 0 && ::write(fd, data, size) != static_cast<ssize_t>(size)) std::abort();
  const vx::deferred::FileCheck read = vx::deferred::check_file(fd, static_cast<off_t>(size));
  ::close(fd);
  if (read.state != check.state || read.keep != check.keep || read.line != check.line) std::abort();
  if (check.state == FileState::Foreign || check.state == FileState::Unreadable) return;
  std::string_view kept = text;
  if (check.state != FileState::Whole) {
    if (check.keep < 0 || static_cast<std::size_t>(check.keep) >= size) std::abort();
    kept = text.substr(0, static_cast<std::size_t>(check.keep));
    if (vx::deferred::check_text(kept).state != FileState::Whole) std::abort();
  }
  try {
    (void)vxhost::read_deferred(kept);
  } catch (const vxhost::DeferredFormatError& e) {
    const std::string& why = e.message();
    if (why.find("not a number") == std::string::npos && why.find("out of range") == std::string::npos &&
        why.find("too large") == std::string::npos)
      std::abort();
  }
}

}  // namespace vxfuzz
