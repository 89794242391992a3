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
#include "core/counts.h"
#include "core/diag.h"
#include "core/saved_params.h"
#include "laserjet/laserjet.h"
#include "laserjet/page.h"
#include "laserjet/row_runs.h"
#include "printer/output_job.h"
#include "printer/params.h"
#include "printer/printer.h"

namespace vx {

namespace {

constexpr const char* kOneFileName = "LaserJet.out";

// The job's files: what they are called and what is said about them.
constexpr OutputKind kJobFile = {
    "Starting to make laserjet file.",
    "lj.out.####.lj",
    "lj.out.XXXXXXX",
    TmpNames::Numbered,
    {"Cannot open file '%s' in current directory. Will try to open a file in /tmp.",
     "Cannot open file '%s'."},
    {"Finished laserjet file, executing command \"%s\".",
     "Possible error in executing print command (status=%d).",
     "Generated output file \"%s\"."},
};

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

// The command that prints a finished job: none when files are not printed,
// else the one set, the environment's or "lpr -h -r" (kept for the
// printgraph's later jobs).
std::string print_command() {
  CurrentPrinterParameters& p = *g_printer;
  if (p.print == 0) return {};
  if (p.laserjet_command.empty()) {
    const char* env = env_laserjet_print_command();
    p.laserjet_command = env != nullptr ? env : "lpr -h -r";
  }
  return p.laserjet_command;
}

// The page bitmap goes with its job: its memory is given back.
void release_bitmap() {
  lj.bitmap.clear();
  lj.bitmap.shrink_to_fit();
}

}  // namespace

void lj_drop_page() {
  release_bitmap();
  if (lj.job_open) {
    // A job begun after others and never finished is cut off.
    if (lj.job_start > 0) lj.out.file().cut_back(lj.job_start);
    lj.out.close();
  }
  lj.job_open = false;
}

int hplj_init(std::span<const float> block) {
  load_block(block, static_cast<int>(block.size()));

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

namespace {

// A name the driver makes up: the first free sequence number of the
// template, else a unique name.
std::string generated_name() {
  const CurrentPrinterParameters& p = *g_printer;
  return generated_output_name(kJobFile, !p.tempfile.empty() ? p.tempfile.c_str() : nullptr,
                               lj.sequence);
}

// Open name (or its fall-back in /tmp) into the writer.
bool open_named(std::string& name, OpenHow how) {
  // A generated name that another driver created first: the next one.
  const NameSource another = how == OpenHow::Exclusive ? NameSource(generated_name) : NameSource();
  OutputFile& file = lj.out.file();
  if (!open_job_output(file, kJobFile, name, how, another, lj.tmp_created)) return false;
  if (file.name() != name) lj.tmp_created = file.name();
  return true;
}

// Names tried for the one-file document while other drivers hold them.
constexpr int kOneFileAttempts = 100;

// The one-file document: "LaserJet.out", locked while this driver has it
// open so that no other driver's jobs come between ours.  When another
// driver holds it, this driver says so and writes "LaserJet.out.1" (or the
// first of .2, .3, ... that no driver holds) for as long as it runs.
bool open_one_file() {
  OutputFile& file = lj.out.file();
  std::string busy;
  for (int attempt = 0; attempt < kOneFileAttempts; ++attempt) {
    std::string name = numbered_name(kOneFileName, attempt);
    // The names after the first are the driver's own: appended to, never
    // through a link.
    if (!open_named(name, attempt == 0 ? OpenHow::Append : OpenHow::AppendOwn)) return false;
    if (file.lock() != FileLock::Busy) {
      if (!busy.empty()) {
        dmstat(dmtext("\"%s\" is being written by another driver; writing \"%s\" instead.",
                      busy.c_str(), file.name().c_str())
                   .c_str());
      }
      return true;
    }
    if (busy.empty()) busy = file.name();
    file.close();
  }
  dmerro(dmtext(kJobFile.fallback.cannot_open,
                numbered_name(kOneFileName, kOneFileAttempts - 1).c_str())
             .c_str());
  return false;
}

}  // namespace

int lj_open_file() {
  CurrentPrinterParameters& p = *g_printer;
  const bool one_file = p.file.empty() && p.onefile != 0;
  OutputFile& file = lj.out.file();
  // The one-file document left open by the last wrap-up goes on while its
  // name still leads to it: its lock is never let go between jobs.
  const bool going_on = one_file && lj.onefile_open && file.is_open() && file.name_leads_here();
  if (!going_on) {
    // A file left open by a one-file wrap-up; a failed write is reported here.
    lj.out.close();
    lj.onefile_open = false;

    // A name the user gave and the one-file name are appended to, through a
    // link if the user made one; a generated name is a new file of our own.
    if (!p.file.empty()) {
      std::string name = p.file;
      if (!open_named(name, OpenHow::Append)) return 0;
    } else if (one_file) {
      if (!open_one_file()) return 0;
      lj.onefile_open = true;
    } else {
      announce_output(kJobFile);
      std::string name = generated_name();
      if (!open_named(name, OpenHow::Exclusive)) return 0;
    }
  }
  lj.file_name = file.name();
  // A job that cannot be written whole is cut off here, so that the jobs
  // before it stay as they were.
  lj.job_start = file.length();
  lj.job_open = true;
  lj_start_job();
  return 1;
}

void lj_start_job() {
  if (!VX_isyes(std::getenv("VX_LASERJET_NORESET"))) lj.out.reset();
  lj.out.page_size(g_printer->papersize);
  // Any orientation word but 0 lays the page out in landscape.
  lj.out.orientation(lj.landscape ? 1 : 0);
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

void hplj_zwrapz() {
  if (!lj.job_open) return;
  if (lj.nothing_drawn == 0) lj_output_page();
  lj.out.reset();
  lj.out.flush();
  lj.job_open = false;
  release_bitmap();
  OutputFile& file = lj.out.file();
  if (file.error() != 0) file.cut_back(lj.job_start);
  if (g_printer->onefile != 0) {
    // The file stays open for the next frame, unless a write has failed.
    if (file.error() != 0) {
      lj.out.close();
      lj.onefile_open = false;
    }
    return;
  }
  lj.nothing_drawn = 1;
  finish_output(file, kJobFile, lj.file_name, print_command());
}

void hplj_zflshz() { lj.out.flush(); }

}  // namespace vx
