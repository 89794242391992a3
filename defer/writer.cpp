// The deferred graphics file: opening, frames, closing.
//
// A frame is kept or dropped as a whole: dfmark is the file offset where the
// current frame began, and dropping a frame moves the write position back to
// it and cuts the file there, so no text of the dropped frame is left behind
// the records (a driver stopped before the file is closed leaves a file that
// reads back).  Only when the cut fails is the dropped text overwritten and
// ended with the end markers at the close.
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string>

#include "core/bgrp.h"
#include "core/diag.h"
#include "defer/defer.h"
#include "defer/file_check.h"
#include "defer/output.h"
#include "defer/writer_parts.h"
#include "runtime/encode.h"
#include "runtime/fileio.h"

namespace vx {

DeferredFile deferred_file;

namespace {

using deferred::commit;
using deferred::end_line;
using deferred::keyword;

void end_of_file_line() {
  keyword("EoF");
  end_line();
}

// The user's answer to the frame question: true to drop the frame.  Only the
// one line typed is decoded, leniently; a line without a field keeps it.
bool user_drops_frame() {
  setprm(0, "Save last frame? ");
  gtline(0, decbfc, decbfl.status);
  decbfl.pos = 1;
  decbfl.unit = -1;
  decbfl.strict = 0;
  char answer = ' ';
  decs00(0, &answer, 1);
  if (decbfl.status == -1) return false;
  return answer == 'n' || answer == 'N';
}

// Records are appended to an existing file only after whole records: an
// incomplete last record (left by a driver stopped between the writes of
// one request) is cut off, and so are an end marker and the dropped text
// behind it, since nothing behind the first "EoF" is ever read.  A file
// that is not of the format is left as it is.  False when the tail could
// not be cut, after the report.
bool mend_for_append(int fd, const std::string& name) {
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size == 0) return true;
  const deferred::FileCheck check = deferred::check_file(fd, st.st_size);
  const std::string shown = shown_name(name);
  switch (check.state) {
    case deferred::FileState::Whole: return true;
    case deferred::FileState::Foreign:
      dmerro(dmtext("Deferred graphics file '%s' is not in the deferred format (line %ld); "
                    "it is kept as it is and the records follow its end.",
                    shown.c_str(), check.line)
                 .c_str());
      return true;
    case deferred::FileState::Unreadable:
      dmerro(dmtext("Deferred graphics file '%s' could not be read (%s); "
                    "it is kept as it is and the records follow its end.",
                    shown.c_str(), std::strerror(check.error))
                 .c_str());
      return true;
    case deferred::FileState::CutTail:
    case deferred::FileState::EndMarker: break;
  }
  if (::ftruncate(fd, check.keep) != 0) {
    report_write_error(name, errno);
    return false;
  }
  const long long cut = static_cast<long long>(st.st_size - check.keep);
  const char* what = check.state == deferred::FileState::CutTail
                         ? "incomplete last record"
                         : "end marker and the dropped text behind it";
  dmstat(dmtext("Deferred graphics file '%s': %s cut off (%lld bytes).", shown.c_str(), what, cut).c_str());
  return true;
}

}  // namespace

void winitz() {
  cdefer.dfunit = 0;
  cdefer.dfmode = 0;
  std::fill(std::begin(cdefer.dfflag), std::end(cdefer.dfflag), 0);
  for (const deferred::FlagGroup& g : deferred::kFlagGroups)
    std::fill_n(cdefer.dfflag + (g.first - 1), g.count, 1);
}

// An existing file is opened for reading and writing and appended to,
// after whole records when the writer is on; a new file is created only
// when no file of that name exists, so a file that cannot be opened so is
// never truncated.  After a failed open the writer is left off (mode 0, no
// file), so no later record reaches any file until a "C" request opens one.
void wcopyz(int mode, const char* name, int) {
  if (cdefer.dfunit > 0) wclosz();
  cdefer.dfmode = mode;
  if (mode == 1) dmstat("Deferred Graphics on - ask about each frame");
  if (mode == 2) dmstat("Deferred Graphics on");
  std::string made = name;
  int fd = name[0] != '\0' ? sopen(name, 2) : -1;
  const bool existing = fd >= 0;
  if (fd < 0 && (name[0] == '\0' || errno == ENOENT)) fd = ccreat_new(name, made);
  if (fd >= 0 && existing && mode > 0 && !mend_for_append(fd, made)) {
    ::close(fd);
    fd = -1;
  }
  if (fd < 0) {
    cdefer.dfunit = 0;
    cdefer.dfmode = 0;
    dmerro("Error: Cannot open deferred graphics file");
    zzabt();
  }
  if (!deferred_file.output.start(fd, made)) {
    ::close(fd);
    cdefer.dfunit = 0;
    cdefer.dfmode = 0;
    out_of_memory();
  }
  cdefer.dfunit = fd;
  cdefer.dfmark = cseek(fd, 0, 2);
}

int wupdtz() {
  const int cur = cseek(cdefer.dfunit, 0, 1);
  if (cur == cdefer.dfmark) return 1;
  if (cdefer.dfmode == 1 && user_drops_frame()) {
    cseek(cdefer.dfunit, cdefer.dfmark, 0);
    if (::ftruncate(cdefer.dfunit, cdefer.dfmark) != 0) {
      // The frame's text stays behind; the close marks where it begins.
    }
    return 1;
  }
  cdefer.dfmark = cur;
  return 0;
}

// After an empty or dropped frame the file gets the whole parameter state
// instead of "eject", so changes lost with a dropped frame are made good.
void wejecz() {
  if (!deferred::writer_on() || bgrp(bg_defer_no_eject) > 0.0f) return;
  if (wupdtz() == 0) {
    keyword("eject");
    end_line();
    commit();
  } else {
    amset();
  }
}

void wclosz() {
  if (cdefer.dfunit > 0) {
    wupdtz();
    // Dropped text behind the last record (the file could not be cut when
    // the frame was dropped): mark the end of the file and the end of the
    // valid records.
    const int cur = cseek(cdefer.dfunit, 0, 1);
    const int end = cseek(cdefer.dfunit, 0, 2);
    if (cur != end) {
      end_of_file_line();
      if (!deferred_file.output.commit()) return;
      cseek(cdefer.dfunit, cur, 0);
      end_of_file_line();
      if (!deferred_file.output.commit()) return;
    }
    deferred_file.output.close();
  }
  cdefer.dfunit = 0;
  cdefer.dfmode = 0;
  dmstat("Deferred Graphics turned off");
}

void wwrapz() {
  if (cdefer.dfmode > 0) wclosz();
}

}  // namespace vx
