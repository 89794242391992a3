// The document as a whole: naming and opening its file (or the old file it
// extends), writing numbered objects at known offsets, and the page tree,
// cross-reference table and trailer that end it.
#include "pdf/document.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstring>
#include <ctime>
#include <optional>
#include <string>

#include "core/diag.h"
#include "pdf/syntax.h"
#include "printer/output_job.h"
#include "printer/params.h"

namespace vx {

namespace {

constexpr OutputKind kPdfFile = {
    "Starting to make PDF file.",
    nullptr,  // numbered names come from the host's template alone
    "pdf.out.XXXXXXX",
    TmpNames::Unique,
    {"cannot open file '%s' in current directory\nwill try to open file in /tmp.",
     "Cannot open file '%s'."},
    {"Finished PDF file, executing command \"%s\".",
     "Possible error in executing that command (status=%d).", "Generated PDF file \"%s\"."},
};

// The host's template of numbered names is written for PostScript files:
// a name ending in ".ps" or ".eps" ends in ".pdf" instead; any other is
// taken as it is.
std::optional<std::string> pdf_template() {
  if (!ps_par.outfile.has_value()) return std::nullopt;
  std::string t = *ps_par.outfile;
  for (const std::string_view ext : {".ps", ".eps", ".PS", ".EPS"}) {
    if (t.size() > ext.size() && std::string_view(t).ends_with(ext)) {
      t.resize(t.size() - ext.size());
      t += ".pdf";
      break;
    }
  }
  return t;
}

std::string generated_name() {
  const std::optional<std::string> t = pdf_template();
  return generated_output_name(kPdfFile, t.has_value() ? t->c_str() : nullptr,
                               ps_par.outfile_seq);
}

// The creation date as PDF writes dates: D:YYYYMMDDHHmmSS and the offset
// from universal time, +HH'mm'.
std::string pdf_date_now() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  ::localtime_r(&now, &local);
  char stamp[32];
  std::strftime(stamp, sizeof stamp, "D:%Y%m%d%H%M%S", &local);
  char zone[8];
  std::strftime(zone, sizeof zone, "%z", &local);
  std::string date = stamp;
  if (std::strlen(zone) == 5) {
    date += zone[0];
    date.append(zone + 1, 2);
    date += '\'';
    date.append(zone + 3, 2);
    date += '\'';
  }
  return date;
}

void write_header(PdfDocument& doc) {
  // The second line marks the file as binary for programs that guess.
  pdf_put(doc, "%PDF-1.4\n%\xe2\xe3\xcf\xd3\n");
  doc.root = pdf_new_object(doc);
  doc.pages = pdf_new_object(doc);
  doc.info = pdf_new_object(doc);
  std::string body = "<< /Type /Catalog /Pages ";
  append_integer(body, doc.pages);
  body += " 0 R >>";
  pdf_object(doc, doc.root, body);
  const std::string title =
      ps_par.title.has_value() && !ps_par.title->empty() ? *ps_par.title : "TALVEX Graphics";
  body = "<< /Title ";
  pdf_string(body, title);
  body += " /Creator (TALVEX) /CreationDate ";
  pdf_string(body, pdf_date_now());
  body += " >>";
  pdf_object(doc, doc.info, body);
}

std::string read_whole(const std::string& name, bool& ok) {
  std::string bytes;
  ok = false;
  const int fd = ::open(name.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return bytes;
  char chunk[65536];
  for (;;) {
    const ssize_t n = ::read(fd, chunk, sizeof chunk);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) break;
    if (n == 0) {
      ok = true;
      break;
    }
    bytes.append(chunk, static_cast<std::size_t>(n));
  }
  ::close(fd);
  return bytes;
}

// Open the old file to extend it.  Nothing is written to it before the
// document is complete.
bool open_old_document(PdfDocument& doc) {
  bool ok = false;
  const std::string bytes = guard_memory([&] { return read_whole(doc.file_name, ok); });
  if (!ok) {
    dmerro(dmtext("Could not append to '%s': %s", shown_name(doc.file_name).c_str(),
                  std::strerror(errno))
               .c_str());
    return false;
  }
  OldDocument old;
  const std::string why = read_old_document(bytes, old);
  if (!why.empty()) {
    dmerro(dmtext("Cannot append to '%s': %s", shown_name(doc.file_name).c_str(), why.c_str())
               .c_str());
    return false;
  }
  if (!doc.out.open(doc.file_name, OpenHow::Append) || doc.out.length() != old.length) {
    dmerro(dmtext("Could not append to '%s': %s", shown_name(doc.file_name).c_str(),
                  doc.out.is_open() ? "the file changed while it was read" : std::strerror(errno))
               .c_str());
    doc.out.close();
    return false;
  }
  doc.appending = true;
  doc.old_length = old.length;
  doc.old_xref = old.xref;
  doc.offset = old.length;
  doc.first_new = old.size;
  doc.root = old.root;
  doc.pages = old.pages;
  doc.info = old.info;
  doc.kids = old.kids;
  // The update begins on a line of its own.
  if (!bytes.empty() && bytes.back() != '\n' && bytes.back() != '\r') pdf_put(doc, "\n");
  return true;
}

void put_xref_entry(std::string& out, long long offset) {
  char entry[24];
  std::snprintf(entry, sizeof entry, "%010lld 00000 n\r\n", offset);
  out += entry;
}

// The page tree: every page, old and new, under one node.
void write_page_tree(PdfDocument& doc, long long& pages_offset) {
  std::string body = "<< /Type /Pages /Kids [";
  for (const int kid : doc.kids) {
    body += ' ';
    append_integer(body, kid);
    body += " 0 R";
  }
  body += " ] /Count ";
  append_integer(body, static_cast<long long>(doc.kids.size()));
  body += " >>";
  if (doc.pages >= doc.first_new) {
    pdf_object(doc, doc.pages, body);
    pages_offset = doc.offsets[static_cast<std::size_t>(doc.pages - doc.first_new)];
    return;
  }
  // The old file's page tree, written again under its own number: the new
  // cross-reference section points readers at this one.
  pages_offset = doc.offset;
  std::string text;
  append_integer(text, doc.pages);
  text += " 0 obj\n";
  text += body;
  text += "\nendobj\n";
  pdf_put(doc, text);
}

void write_xref_and_trailer(PdfDocument& doc, long long pages_offset) {
  const long long xref = doc.offset;
  const auto count = static_cast<long long>(doc.offsets.size());
  std::string t = "xref\n";
  if (!doc.appending) {
    t += "0 ";
    append_integer(t, count + 1);
    t += "\n0000000000 65535 f\r\n";
  } else {
    append_integer(t, doc.pages);
    t += " 1\n";
    put_xref_entry(t, pages_offset);
    append_integer(t, doc.first_new);
    t += ' ';
    append_integer(t, count);
    t += '\n';
  }
  for (const long long at : doc.offsets) put_xref_entry(t, at);
  t += "trailer\n<< /Size ";
  append_integer(t, doc.first_new + count);
  t += " /Root ";
  append_integer(t, doc.root);
  t += " 0 R";
  if (doc.info > 0) {
    t += " /Info ";
    append_integer(t, doc.info);
    t += " 0 R";
  }
  if (doc.appending) {
    t += " /Prev ";
    append_integer(t, doc.old_xref);
  }
  t += " >>\nstartxref\n";
  append_integer(t, xref);
  t += "\n%%EOF\n";
  pdf_put(doc, t);
}

}  // namespace

bool pdf_open_document(PdfState& s) {
  PdfDocument& doc = s.doc;
  const CurrentPrinterParameters& p = *g_printer;
  if (p.onefile == 0 && !s.append) announce_output(kPdfFile);
  const bool generated = p.file.empty();
  doc.file_name = generated ? generated_name() : p.file;
  // A generated name was free when it was made: a file there now is another
  // driver's, never one to extend.
  s.append = !generated && ps_par.append != 0 && ::access(doc.file_name.c_str(), W_OK) == 0;
  doc.out.close();
  doc.held.clear();
  doc.offsets.clear();
  doc.kids.clear();
  doc.font_objects = {};
  doc.offset = 0;
  doc.appending = false;
  doc.first_new = 1;
  if (s.append) {
    if (!open_old_document(doc)) {
      s.append = false;
      return false;
    }
  } else {
    std::string name = doc.file_name;
    const NameSource another = generated ? NameSource(generated_name) : NameSource();
    if (!open_job_output(doc.out, kPdfFile, name, generated ? OpenHow::Exclusive : OpenHow::Truncate,
                         another)) {
      return false;
    }
    doc.file_name = doc.out.name();
    write_header(doc);
  }
  doc.started = true;
  doc.page_pending = true;
  return true;
}

int pdf_new_object(PdfDocument& doc) {
  doc.offsets.push_back(-1);
  return doc.first_new + static_cast<int>(doc.offsets.size()) - 1;
}

void pdf_put(PdfDocument& doc, std::string_view bytes) {
  doc.offset += static_cast<long long>(bytes.size());
  if (doc.appending) {
    guard_memory([&] { doc.held.append(bytes); });
  } else {
    doc.out.put(bytes);
  }
}

namespace {

// Object n starts here: its offset for the cross-reference table, and its
// header.
void begin_object(PdfDocument& doc, int n) {
  doc.offsets[static_cast<std::size_t>(n - doc.first_new)] = doc.offset;
  std::string head;
  append_integer(head, n);
  head += " 0 obj\n";
  pdf_put(doc, head);
}

}  // namespace

void pdf_object(PdfDocument& doc, int n, std::string_view body) {
  begin_object(doc, n);
  pdf_put(doc, body);
  pdf_put(doc, "\nendobj\n");
}

void pdf_stream_object(PdfDocument& doc, int n, std::string_view extra, std::string_view deflated) {
  std::string dict = "<< ";
  dict += extra;
  if (!extra.empty()) dict += ' ';
  dict += "/Filter /FlateDecode /Length ";
  append_integer(dict, static_cast<long long>(deflated.size()));
  dict += " >>\nstream\n";
  begin_object(doc, n);
  pdf_put(doc, dict);
  pdf_put(doc, deflated);
  pdf_put(doc, "\nendstream\nendobj\n");
}

int pdf_font_object(PdfDocument& doc, StandardFont f) {
  int& n = doc.font_objects[static_cast<std::size_t>(f)];
  if (n != 0) return n;
  n = pdf_new_object(doc);
  std::string body = "<< /Type /Font /Subtype /Type1 /BaseFont /";
  body += base_font_name(f);
  body += " >>";
  pdf_object(doc, n, body);
  return n;
}

void pdf_finish_document(PdfState& s) {
  PdfDocument& doc = s.doc;
  long long pages_offset = 0;
  write_page_tree(doc, pages_offset);
  write_xref_and_trailer(doc, pages_offset);
  if (doc.appending) {
    // The whole update goes after the old bytes at once; an update that did
    // not reach the file whole is cut off again, leaving the old file.
    doc.out.put(doc.held);
    doc.out.flush();
    if (doc.out.error() != 0) doc.out.cut_back(doc.old_length);
    doc.held.clear();
    doc.held.shrink_to_fit();
  }
  const CurrentPrinterParameters& p = *g_printer;
  const bool print = !p.postscript_command.empty() && p.print != 0;
  finish_output(doc.out, kPdfFile, doc.file_name, print ? p.postscript_command : std::string());
  doc.started = false;
  doc.page_pending = true;
}

void pdf_abandon_document(PdfState& s) {
  PdfDocument& doc = s.doc;
  // The page left half drawn goes, and its pieces with it.
  s.page.deflated.restart();
  s.page.open = false;
  if (!doc.out.is_open()) return;
  // An old file has had nothing written to it yet: it stays as it was.
  const bool kept = doc.appending;
  if (kept) doc.out.cut_back(doc.old_length);
  doc.out.close();
  report_abandoned(doc.file_name, kept);
  doc.started = false;
  doc.page_pending = true;
  doc.held.clear();
}

}  // namespace vx
