// The LaserJet job: page set-up, the output file, the job header, the raster
// output at wrap-up and the print command.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>

#include "core/bgrp.h"
#include "core/diag.h"
#include "laserjet/laserjet.h"
#include "laserjet/page.h"
#include "laserjet/row_runs.h"
#include "printer/params.h"
#include "printer/printer.h"

namespace vx {

namespace {

constexpr const char* kOneFileName = "LaserJet.out";
constexpr const char* kSequenceTemplate = "lj.out.####.lj";
constexpr const char* kUniqueTemplate = "lj.out.XXXXXXX";

enum class OpenMode {
  Given,      // a name the user chose: appended to, created when missing
  Shared,     // the one-file name: appended to, never through a symbolic link
  Exclusive,  // a generated name: created afresh, never through a symbolic link
};

int open_for_append(const std::string& name, OpenMode mode) {
  int flags = O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC;
  if (mode != OpenMode::Given) flags |= O_NOFOLLOW;
  if (mode == OpenMode::Exclusive) flags |= O_EXCL;
  return ::open(name.c_str(), flags, 0666);
}

// A file in /tmp is created exclusively.  The one exception is a file this
// process created there itself, which a later frame may append to; it must
// still be a plain file of ours that nothing else links to.
int open_in_tmp(const std::string& name) {
  int fd = open_for_append(name, OpenMode::Exclusive);
  if (fd >= 0 || errno != EEXIST || name != lj.tmp_created) {
    if (fd >= 0) lj.tmp_created = name;
    return fd;
  }
  fd = ::open(name.c_str(), O_WRONLY | O_APPEND | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return fd;
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != ::geteuid() || st.st_nlink != 1) {
    ::close(fd);
    return -1;
  }
  return fd;
}

// The shell quoting of a word: inside single quotes, ' becomes '\''.
std::string shell_quote(const std::string& word) {
  std::string q = "'";
  for (char c : word) {
    if (c == '\'') {
      q += "'\\''";
    } else {
      q += c;
    }
  }
  q += '\'';
  return q;
}

void fill_unset_parameters() {
  CurrentPrinterParameters& p = *g_printer;
  if (p.landscape == -1) {
    const int env = env_horizontal();
    p.landscape = env != -1 ? env : 1;
  }
  if (p.rasters == -1) {
    const int env = env_laserjet_dpi();
    p.rasters = env != -1 ? env : 75;
  }
  p.rasters = supported_rasters(p.rasters);
  if (p.onefile == -1) {
    const int env = env_onefile();
    p.onefile = env != -1 ? env : 0;
  }
  if (p.papersize == -1) p.papersize = 2;
  if (p.print == -1) p.print = 1;
  if (p.font == -1) p.font = 4;
}

}  // namespace

void lj_drop_page() {
  lj.bitmap.clear();
  lj.bitmap.shrink_to_fit();
  if (lj.job_open) lj.out.close();
  lj.job_open = false;
}

int hplj_init(const float* params, int n) {
  const int count = params == nullptr ? 0 : std::min(n, kBgrpSize);
  for (int i = 0; i < count; ++i) bgrp(i + 1) = params[i];

  // A page set up and never wrapped up is dropped.
  if (lj.job_open) lj_drop_page();

  fill_unset_parameters();
  lj.rasters = g_printer->rasters;
  lj.landscape = g_printer->landscape != 0;
  if (!lj_setup_page(g_printer->papersize)) {
    dmerro("Cannot allocate enough memory for LaserJet output.");
    return 0;
  }
  if (lj_open_file() == 0) {
    lj_drop_page();
    return 0;
  }
  return 1;
}

int lj_open_file() {
  CurrentPrinterParameters& p = *g_printer;
  lj.out.close();

  OpenMode mode = OpenMode::Exclusive;
  if (p.file[0] != '\0') {
    lj.file_name = p.file;
    mode = OpenMode::Given;
  } else if (p.onefile != 0) {
    lj.file_name = kOneFileName;
    mode = OpenMode::Shared;
  } else {
    dmstat("Starting to make laserjet file.");
    lj.file_name = mktempseq(p.tempfile[0] != '\0' ? p.tempfile : kSequenceTemplate, lj.sequence);
    if (lj.file_name.empty()) {
      std::string unique = kUniqueTemplate;
      lj.file_name = mktempx(unique.data());
    }
  }

  int fd = lj.file_name.empty() ? -1 : open_for_append(lj.file_name, mode);
  if (fd < 0) {
    dmerro(dmfmt("Cannot open file '%s' in current directory. Will try to open a file in /tmp.",
                 lj.file_name.c_str()));
    const std::string tmp_name = "/tmp/" + lj.file_name;
    fd = open_in_tmp(tmp_name);
    if (fd < 0) {
      dmerro(dmfmt("Cannot open file '%s'.", tmp_name.c_str()));
      return 0;
    }
    lj.file_name = tmp_name;
  }
  if (!lj.out.adopt(fd)) {
    dmerro(dmfmt("Cannot open file '%s'.", lj.file_name.c_str()));
    return 0;
  }
  lj.job_open = true;
  lj_start_job();
  return 1;
}

void lj_start_job() {
  if (!VX_isyes(std::getenv("VX_LASERJET_NORESET"))) lj.out.reset();
  lj.out.page_size(g_printer->papersize);
  lj.out.orientation(g_printer->landscape);
  lj.out.clear_margins();
}

void lj_output_page() {
  const PageGeometry& g = lj.geom;
  const double s = lj.scale;
  lj.out.resolution(lj.rasters);
  const auto width = static_cast<std::size_t>(lj.bytes_per_row);
  for (int r = 0; r <= lj.rows; ++r) {
    const std::span<const std::uint8_t> row(lj.bitmap.data() + static_cast<std::size_t>(r) * width, width);
    // Blank rows, most of a page, are passed over in one comparison: a row
    // whose first byte is 0 and each byte equal to the next is blank.
    if (width == 0 || (row[0] == 0 && std::memcmp(row.data(), row.data() + 1, width - 1) == 0)) continue;
    std::size_t pos = 0;
    RowRun run;
    while (next_row_run(row, pos, run)) {
      const int along = 8 * lj_round(static_cast<double>(run.start) / s);
      const int across = lj_round(r / s);
      const auto bytes = row.subspan(run.start, run.length);
      if (lj.landscape) {
        lj.out.raster_row(g.width - across, g.top + along, bytes);
      } else {
        lj.out.raster_row(along + g.offset, across + g.top, bytes);
      }
    }
  }
}

void lj_print_command() {
  CurrentPrinterParameters& p = *g_printer;
  if (p.print == 0) {
    dmstat(dmfmt("Generated output file \"%s\".", lj.file_name.c_str()));
    return;
  }
  if (p.laserjet_command[0] == '\0') {
    const char* env = env_laserjet_print_command();
    copy_field(p.laserjet_command, env != nullptr ? env : "lpr -h -r");
  }
  const std::string command = std::string(p.laserjet_command) + " " + shell_quote(lj.file_name) + " &";
  dmstat(dmfmt("Finished laserjet file, executing command \"%s\".", command.c_str()));
  const int status = std::system(command.c_str());
  if (status != 0) dmerro(dmfmt("Possible error in executing print command (status=%d).", status));
}

void hplj_zwrapz() {
  if (!lj.job_open) return;
  if (lj.nothing_drawn == 0) lj_output_page();
  lj.out.reset();
  lj.out.flush();
  lj.job_open = false;
  lj.bitmap.clear();
  lj.bitmap.shrink_to_fit();
  if (g_printer->onefile != 0) return;
  lj_print_command();
  lj.out.close();
  lj.nothing_drawn = 1;
}

void hplj_zflshz() { lj.out.flush(); }

void hplj_amdiff(std::span<const float> pairs, int n) {
  apply_pairs(pairs, n, [](int) {});
  bgrp(bg_message_control) = -1.0f;
}

void hplj_zbrshz() { dmstat("Cannot draw brushing display on the LaserJet."); }

void hplj_zspinz() { write_stderr("cannot draw spinning display on the LaserJet yet\n"); }

}  // namespace vx
