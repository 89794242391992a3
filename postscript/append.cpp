// Appending to an existing document: the old file is copied up to its
// trailer into a new file beside it, merging the bounding box, counting its
// pages and collecting the fonts it used.  The new file takes the old one's
// name only once the document is complete (at wrap-up): until then the name
// leads to the old document, whatever becomes of the driver.
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <string>
#include <string_view>

#include "core/diag.h"
#include "postscript/backend.h"
#include "postscript/document.h"
#include "printer/params.h"
#include "printer/printer.h"

namespace vx {

namespace {

constexpr int kPieceSize = 1024;  // lines are read in pieces of up to 1023 characters

bool starts_with(std::string_view s, std::string_view prefix) { return s.starts_with(prefix); }

std::string_view skip_blanks(std::string_view s) {
  std::size_t i = 0;
  while (i < s.size() && (s[i] == ' ' || s[i] == '\t')) ++i;
  return s.substr(i);
}

// Keep the old file under a name the driver made as well, never replacing a
// file there: a second link, or, where the file system has none, a move.
int keep_aside(const char* from, const char* to) {
  if (::link(from, to) == 0) return 0;
  return ::renameat2(AT_FDCWD, from, AT_FDCWD, to, RENAME_NOREPLACE) == 0 ? 0 : -1;
}

class PieceReader {
 public:
  explicit PieceReader(std::FILE* f) : f_(f) {}
  bool next() { return f_ != nullptr && std::fgets(buf_, kPieceSize, f_) != nullptr; }
  std::string_view line() const { return buf_; }

 private:
  std::FILE* f_;
  char buf_[kPieceSize] = "";
};

struct Box {
  int left, bottom, right, top;
};

// A fonts comment of the old header: mark its fonts and those of its
// continuation lines.  Returns false at end of file; otherwise the reader
// holds the first line after the comment.
bool consume_font_comment(PieceReader& in, std::string_view rest) {
  ps_mark_fonts(rest);
  while (in.next()) {
    if (!starts_with(in.line(), "%%+")) return true;
    ps_mark_fonts(in.line().substr(3));
  }
  return false;
}

// Copy the old document after its first line.  Returns whether it carried
// the version setting of our own prolog.
bool copy_old_pages(PieceReader& in, OutputFile& out, Box& box) {
  bool copying = true;
  bool recent = false;
  bool have = in.next();
  while (have) {
    std::string_view line = in.line();
    if (starts_with(line, "%%Trailer")) copying = false;

    constexpr std::string_view kNeeded = "%%DocumentNeededResources:";
    if (starts_with(line, kNeeded)) {
      const std::string_view rest = skip_blanks(line.substr(kNeeded.size()));
      if (starts_with(rest, "font")) {
        if (!consume_font_comment(in, rest.substr(4))) break;
        line = in.line();
      }
    }
    constexpr std::string_view kFonts = "%%DocumentFonts:";
    if (starts_with(line, kFonts)) {
      const std::string_view rest = skip_blanks(line.substr(kFonts.size()));
      if (!starts_with(rest, "(atend)")) {
        if (!consume_font_comment(in, rest)) break;
        line = in.line();
      }
    }
    if (starts_with(line, "%%Page:")) ++ps_context().page_count;
    constexpr std::string_view kBox = "%%BoundingBox:";
    if (starts_with(line, kBox)) {
      const std::string numbers(line.substr(kBox.size()));
      int a, b, c, d;
      if (std::sscanf(numbers.c_str(), "%d %d %d %d", &a, &b, &c, &d) == 4 &&
          !(a <= box.left && b <= box.bottom && c >= box.right && d >= box.top)) {
        box.left = std::min(box.left, a);
        box.bottom = std::min(box.bottom, b);
        box.right = std::max(box.right, c);
        box.top = std::max(box.top, d);
        out.print("%%%%BoundingBox: %d %d %d %d\n", box.left, box.bottom, box.right, box.top);
      }
    }
    if (starts_with(skip_blanks(line), "/PVer")) recent = true;
    if (copying) out.put(line);
    have = in.next();
  }
  return recent;
}

// The steps after both files are open; false when appending is given up.
bool append_from(std::FILE* old_file, OutputFile& out) {
  PieceReader in(old_file);
  if (!in.next()) {
    dmstat("Trouble reading first line of file.");
    return false;
  }
  if (!starts_with(in.line(), "%!PS-Adobe-")) {
    dmstat("File is not a PostScript file.");
    return false;
  }
  out.put(ps_dsc_level() >= 300 ? "%!PS-Adobe-3.0\n" : "%!PS-Adobe-2.0\n");
  out.print("%%%%CreationDate: [appended to file] %s\n", ps_date_now().c_str());
  PsContext& doc = ps_context();
  doc.page_count = 0;
  doc.page_pending = 1;
  // The old document's setup is not ours to read: its first new page
  // defines what it is drawn with.
  doc.defined = PageDefinitions{};
  const auto edges = ps_bounding_box();
  Box box{edges[0], edges[1], edges[2], edges[3]};
  const bool recent = copy_old_pages(in, out, box);
  if (!recent) {
    dmstat("File is not a recent TALVEX graphics file.");
    return false;
  }
  return true;
}

}  // namespace

std::string ps_date_now() {
  const std::time_t now = std::time(nullptr);
  char text[64] = "";
  if (::ctime_r(&now, text) == nullptr) return {};
  std::string date(text);
  if (!date.empty() && date.back() == '\n') date.pop_back();
  return date;
}

AppendResult ps_append() {
  PsContext& doc = ps_context();
  const std::string& name = doc.file_name;
  OutputFile& out = ps_out();
  if (!open_beside(out, name)) {
    dmerro(dmtext("Could not append to '%s': %s", name.c_str(), std::strerror(errno)).c_str());
    return AppendResult::Failed;
  }
  doc.replacement = out.name();
  std::FILE* old_file = std::fopen(name.c_str(), "re");
  const bool ok = old_file != nullptr && append_from(old_file, out);
  if (old_file != nullptr) std::fclose(old_file);
  if (ok) return AppendResult::Appended;

  char old_name[] = "ps.old.XXXXXXX";
  mktempx(old_name);
  if (keep_aside(name.c_str(), old_name) != 0) {
    dmerro(dmtext("Error %d renaming '%s' to '%s'", -1, name.c_str(), old_name).c_str());
    ps_drop_replacement();
    return AppendResult::Failed;
  }
  dmerro(dmtext("Could not append to '%s'\nLeft old contents in '%s'", name.c_str(), old_name)
             .c_str());
  out.restart();
  return AppendResult::Abandoned;
}

void ps_drop_replacement() {
  PsContext& doc = ps_context();
  doc.stream.close();
  if (!doc.replacement.empty()) ::unlink(doc.replacement.c_str());
  doc.replacement.clear();
}

}  // namespace vx
