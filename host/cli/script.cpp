/*
 * Turns a text script into driver requests, one line at a time, and logs each reply. run_script
 * reads the lines, split_script_line cuts them into words, and run_script_line logs the request
 * name and passes the words to serve_script_line, which tries run_ps_request for names it does not
 * know. The name is words[0] throughout and arguments start at index 1. A bad word or count throws
 * and costs only its own line, while a ProtocolError ends the run.
 */
#include "host/cli/script.h"

#include <cstdint>
#include <cstdlib>
#include <iomanip>
#include <iostream>
#include <sstream>
#include <stdexcept>

#include "host/client/files.h"
#include "host/client/shown.h"

namespace vxhost {

namespace {

using Words = std::vector<std::string>;

// Being noreturn, it can end a function that returns a value, as in read_text_file.
[[noreturn]] void fail(const std::string& msg) { throw std::runtime_error(msg); }

// The whole word must be used up: "1.5" passes, but "1.5x" stops at the x and fails. The empty
// word needs its own test, because strtof leaves end at its terminator and it would pass as 0.
float to_real(const std::string& w) {
  char* end = nullptr;
  const float v = std::strtof(w.c_str(), &end);
  if (w.empty() || *end != '\0') fail("not a number: " + w);
  return v;
}

// Base 0 lets the prefix choose the base: "0x1F" is 31, "010" is 8 and "10" is 10.
std::int32_t to_int(const std::string& w) {
  char* end = nullptr;
  const long v = std::strtol(w.c_str(), &end, 0);
  if (w.empty() || *end != '\0') fail("not an integer: " + w);
  return static_cast<std::int32_t>(v);
}

char to_char(const std::string& w) {
  if (w.size() != 1) fail("expected one character: " + w);
  return w[0];
}

std::vector<float> reals(const Words& w, std::size_t from) {
  std::vector<float> v;
  for (std::size_t i = from; i < w.size(); ++i) v.push_back(to_real(w[i]));
  return v;
}

// "name=v1,v2,..." keyword arguments.
std::map<std::string, std::string> keywords(const Words& w, std::size_t from) {
  std::map<std::string, std::string> kv;
  for (std::size_t i = from; i < w.size(); ++i) {
    const auto eq = w[i].find('=');
    if (eq == std::string::npos) fail("expected name=value: " + w[i]);
    // Only the first '=' splits, so "a=b=c" gives the name a and the value "b=c". A repeated name
    // keeps its last value.
    kv[w[i].substr(0, eq)] = w[i].substr(eq + 1);
  }
  return kv;
}

// A missing key and an empty value both give an empty list. "a,,b" gives three items with an empty
// one in the middle, which label lists keep and number lists reject. A comma at the very end adds
// no item.
std::vector<std::string> list_of(const std::map<std::string, std::string>& kv, const char* key) {
  std::vector<std::string> items;
  const auto it = kv.find(key);
  if (it == kv.end() || it->second.empty()) return items;
  std::stringstream s(it->second);
  std::string item;
  while (std::getline(s, item, ',')) items.push_back(item);
  return items;
}

std::vector<float> real_list(const std::map<std::string, std::string>& kv, const char* key) {
  std::vector<float> v;
  for (const auto& item : list_of(kv, key)) v.push_back(to_real(item));
  return v;
}

std::vector<std::int32_t> int_list(const std::map<std::string, std::string>& kv, const char* key) {
  std::vector<std::int32_t> v;
  for (const auto& item : list_of(kv, key)) v.push_back(to_int(item));
  return v;
}

// The default stands in only for a missing key. "zlow=" with nothing after it reaches to_real and
// fails.
float real_key(const std::map<std::string, std::string>& kv, const char* key, float dflt) {
  const auto it = kv.find(key);
  return it == kv.end() ? dflt : to_real(it->second);
}

// The count n includes the request name, so 5 for "text" means four arguments. Extra words pass
// this test.
void need(const Words& w, std::size_t n, const char* usage) {
  if (w.size() < n) fail(std::string("usage: ") + usage);
}

// x y x y ... split into two arrays.
void pairs(const Words& w, std::size_t from, std::vector<float>& x, std::vector<float>& y) {
  const auto v = reals(w, from);
  if (v.size() % 2 != 0) fail(w[0] + ": coordinates come in x y pairs");
  // "1 2 3 4" gives x = {1, 3} and y = {2, 4}. The values are appended, so callers pass empty
  // arrays.
  for (std::size_t i = 0; i < v.size(); i += 2) {
    x.push_back(v[i]);
    y.push_back(v[i + 1]);
  }
}

std::string reply_name(char c) {
  if (c == 'A') return "A (aborted)";
  if (c == 'B') return "B (interrupted)";
  if (static_cast<unsigned char>(c) < 32 || static_cast<unsigned char>(c) > 126) {
    std::ostringstream s;
    // The mask drops the sign bits that widening a negative char adds, so the byte 255 prints as
    // 0xff and not as 0xffffffff.
    s << "0x" << std::hex << (static_cast<unsigned>(c) & 0xff);
    return s.str();
  }
  return std::string(1, c);
}

void print_point(std::ostream& out, const Driver::Point& p) {
  out << reply_name(p.reply);
  // After a refusal the reply stands alone; any other reply is followed by the point.
  if (p.reply != 'A' && p.reply != 'B') out << " " << p.x << " " << p.y;
  out << "\n";
}

// The list uses the 1-based numbers that appear in the log, hence the i - 1: bgrp(23) is b[22].
// The block must hold at least 39 entries.
void print_block(std::ostream& out, const Block& b) {
  out << "block:";
  // The device description and the derived transform are what a reader wants.
  for (const int i : {23, 25, 30, 32, 33, 34, 35, 36, 37, 38, 39})
    out << " bgrp(" << i << ")=" << b[static_cast<std::size_t>(i - 1)];
  out << "\n";
}

// The name is first tried as given, so a file in the working directory wins over one beside the
// script.
std::string read_text_file(const std::string& path, const ScriptOptions& options) {
  std::string text, why;
  if (read_whole(path, text, why)) return text;
  // A relative name is looked up beside the script too.
  if (!options.source_dir.empty() && !path.empty() && path[0] != '/') {
    std::string beside_why;
    if (read_whole(options.source_dir + "/" + path, text, beside_why)) return text;
  }
  // The reason shown is the one for the name as given; the second try writes to beside_why so that
  // it does not replace it.
  fail(cannot_read(path, why));
}

// Newlines are dropped, a last line without one still counts, and empty text gives no lines.
std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  std::stringstream s(text);
  std::string line;
  while (std::getline(s, line)) lines.push_back(line);
  return lines;
}

// These copy the value's four bytes as they lie in memory, without converting to text or a fixed
// byte order.
std::string int_bytes(std::int32_t v) { return std::string(reinterpret_cast<const char*>(&v), 4); }
std::string real_bytes(float v) { return std::string(reinterpret_cast<const char*>(&v), 4); }

// "ps-..." requests: the printgraph parameters sent with "z" "p".
bool run_ps_request(Driver& d, const Words& w, std::ostream& out, const ScriptOptions& options) {
  // Returns false only for an unknown name, with nothing sent, so the caller can report it. A
  // request the driver refuses still returns true and has its reply logged.
  const std::string& cmd = w[0];
  char reply = 0;
  if (cmd == "ps-prolog" || cmd == "ps-bu" || cmd == "ps-setup" || cmd == "ps-bw") {
    need(w, 2, "ps-prolog|ps-bu|ps-setup|ps-bw FILE");
    // Case matters in these letters: ps-bu goes as 'B' and ps-bw as 'b'.
    const char c3 = cmd == "ps-prolog" ? 'p' : cmd == "ps-bu" ? 'B' : cmd == "ps-setup" ? 's' : 'b';
    reply = d.ps_list(c3, lines_of(read_text_file(w[1], options)));
  } else if (cmd == "ps-fonts") {
    // The body is the number of names, then a length, the bytes and a NUL for each. "ps-fonts
    // Courier" gives count 1, length 8, the seven letters and the NUL.
    std::string body = int_bytes(static_cast<std::int32_t>(w.size() - 1));
    for (std::size_t i = 1; i < w.size(); ++i) {
      body += int_bytes(static_cast<std::int32_t>(w[i].size() + 1));
      body += w[i];
      body.push_back('\0');
    }
    reply = d.ps_param('f', body);
  } else if (cmd == "ps-title" || cmd == "ps-outfile" || cmd == "ps-command") {
    need(w, 2, "ps-title|ps-outfile|ps-command TEXT");
    reply = d.ps_string_param(cmd == "ps-title" ? 't' : cmd == "ps-outfile" ? 'o' : 'C', w[1]);
  } else if (cmd == "ps-colors") {
    need(w, 4, "ps-colors g|i|b N M VALUES...");
    std::string body(1, to_char(w[1]));
    const std::int32_t n = to_int(w[2]), m = to_int(w[3]);
    body += int_bytes(n);
    body += int_bytes(m);
    for (const float v : reals(w, 4)) body += real_bytes(v);
    // The four leading words are the name, the table letter, N and M. With N = 2 and M = 3 the
    // line must have 10 words. The test comes before the send, so a wrong count sends nothing.
    if (static_cast<long>(w.size()) - 4 != static_cast<long>(n) * m) fail("ps-colors: N*M values");
    reply = d.ps_param('c', body);
  } else if (cmd == "ps-region") {
    need(w, 5, "ps-region X0 Y0 X1 Y1");
    std::string body;
    for (const float v : reals(w, 1)) body += real_bytes(v);
    reply = d.ps_param('r', body);
  } else if (cmd == "ps-real") {
    need(w, 3, "ps-real P|h|w VALUE");
    reply = d.ps_param(to_char(w[1]), real_bytes(to_real(w[2])));
  } else if (cmd == "ps-int") {
    need(w, 3, "ps-int F|R|Z|a|d|v VALUE");
    reply = d.ps_param(to_char(w[1]), int_bytes(to_int(w[2])));
  } else if (cmd == "ps-flag") {
    need(w, 3, "ps-flag a|h|m|o VALUE");
    // The flag's letter goes inside the body, under the fixed parameter 'l', whereas ps-real and
    // ps-int use their letter as the parameter itself.
    std::string body(1, to_char(w[1]));
    body += int_bytes(to_int(w[2]));
    reply = d.ps_param('l', body);
  } else {
    return false;
  }
  out << reply_name(reply) << "\n";
  return true;
}

}  // namespace

// Blanks, tabs and carriage returns separate words, so scripts with CRLF line ends work. '#' and
// '"' are special only where a word begins: a#b stays one word, while a '#' after a blank drops
// the rest of the line. A line with only blanks or a comment gives no words.
std::vector<std::string> split_script_line(const std::string& line) {
  std::vector<std::string> words;
  std::size_t i = 0;
  while (i < line.size()) {
    const char c = line[i];
    if (c == ' ' || c == '\t' || c == '\r') {
      ++i;
      continue;
    }
    if (c == '#') break;
    std::string word;
    if (c == '"') {
      ++i;
      bool closed = false;
      while (i < line.size()) {
        char ch = line[i++];
        if (ch == '"') {
          closed = true;
          break;
        }
        // After a backslash, characters other than n, t and 0 stand for themselves, which is how a
        // quote or a backslash gets into a word. A backslash at the very end of the line is kept,
        // and the word then fails as unterminated.
        if (ch == '\\' && i < line.size()) {
          ch = line[i++];
          if (ch == 'n') ch = '\n';
          else if (ch == 't') ch = '\t';
          else if (ch == '0') ch = '\0';
        }
        word.push_back(ch);
      }
      if (!closed) fail("unterminated quoted word");
    } else {
      while (i < line.size() && line[i] != ' ' && line[i] != '\t' && line[i] != '\r') word.push_back(line[i++]);
    }
    // An empty word is kept too, so "" can pass an empty argument.
    words.push_back(std::move(word));
  }
  return words;
}

namespace {

// Sends the request of one script line and prints its reply after the
// line's "cmd: " in the log.
void serve_script_line(Driver& d, const Words& w, std::ostream& out, const ScriptOptions& options) {
  // Words are checked and converted before the driver is called, so a line that fails those checks
  // sends nothing. A refusal is just another reply to print here.
  const std::string& cmd = w[0];
  if (cmd == "init") {
    print_block(out, d.init());
  } else if (cmd == "init-device") {
    print_block(out, d.init_with(reals(w, 1)));
  } else if (cmd == "sync") {
    out << reply_name(d.sync()) << "\n";
  } else if (cmd == "set") {
    const auto v = reals(w, 1);
    if (v.size() % 2 != 0) fail("set: INDEX VALUE pairs");
    out << reply_name(d.set_params(v)) << "\n";
  } else if (cmd == "lines" || cmd == "points" || cmd == "polygon") {
    std::vector<float> x, y;
    pairs(w, 1, x, y);
    print_point(out, cmd == "lines" ? d.lines(x, y) : cmd == "points" ? d.points(x, y) : d.polygon(x, y));
  } else if (cmd == "segments") {
    const auto v = reals(w, 1);
    if (v.size() % 4 != 0) fail("segments: X1 Y1 X2 Y2 groups");
    std::vector<float> x1, y1, x2, y2;
    // Each group of four is one segment, its values dealt out to four parallel arrays: "1 2 3 4"
    // runs from (1, 2) to (3, 4).
    for (std::size_t i = 0; i < v.size(); i += 4) {
      x1.push_back(v[i]);
      y1.push_back(v[i + 1]);
      x2.push_back(v[i + 2]);
      y2.push_back(v[i + 3]);
    }
    print_point(out, d.segments(x1, y1, x2, y2));
  } else if (cmd == "text") {
    need(w, 5, "text X Y ADJ STRING");
    print_point(out, d.text(to_real(w[1]), to_real(w[2]), to_real(w[3]), w[4]));
  } else if (cmd == "eject") {
    out << reply_name(d.eject()) << "\n";
  } else if (cmd == "wrap") {
    out << reply_name(d.wrap()) << "\n";
  } else if (cmd == "redraw") {
    out << reply_name(d.redraw()) << "\n";
  } else if (cmd == "printgraph") {
    need(w, 2, "printgraph OPTIONS");
    out << reply_name(d.printgraph(w[1])) << "\n";
  } else if (cmd == "defer") {
    need(w, 3, "defer MODE FILE");
    out << reply_name(d.defer(to_int(w[1]), w[2])) << "\n";
  } else if (cmd == "image") {
    const auto kv = keywords(w, 1);
    // Lists that are not given go out empty, and the three single values fall back to 0, 1 and
    // -999.
    out << reply_name(d.image(real_list(kv, "x"), real_list(kv, "y"), real_list(kv, "z"),
                              real_key(kv, "zlow", 0), real_key(kv, "zhigh", 1),
                              real_key(kv, "missing", -999)))
        << "\n";
  } else if (cmd == "colormap") {
    const auto kv = keywords(w, 1);
    out << reply_name(d.colour_map(int_list(kv, "a"), int_list(kv, "b"), int_list(kv, "c"),
                                   int_list(kv, "d")))
        << "\n";
  } else if (cmd == "mode") {
    need(w, 2, "mode t|g");
    const Driver::Mode m = d.mode(to_char(w[1]));
    out << reply_name(m.reply);
    // The extra fields are logged only under the reply letter that comes with them; otherwise the
    // letter stands alone. The requests below that return more than a reply follow the same
    // pattern.
    if (m.reply == 'm') out << " " << m.mode;
    out << "\n";
  } else if (cmd == "locate") {
    need(w, 2, "locate w|i");
    const Driver::Locator l = d.locate(to_char(w[1]));
    out << reply_name(l.reply);
    if (l.reply == 'q') out << " " << l.x << " " << l.y << " key " << l.key;
    out << "\n";
  } else if (cmd == "read-points") {
    need(w, 2, "read-points NMAX");
    const Driver::Positions p = d.read_points(to_int(w[1]));
    out << reply_name(p.reply);
    if (p.reply == 'Q') {
      out << " " << p.x.size();
      for (std::size_t i = 0; i < p.x.size(); ++i) out << " (" << p.x[i] << ", " << p.y[i] << ")";
    }
    out << "\n";
  } else if (cmd == "menu") {
    need(w, 2, "menu TITLE ITEM...");
    // The title and the items travel as one list, title first.
    const Driver::Menu m = d.menu(Words(w.begin() + 1, w.end()));
    out << reply_name(m.reply);
    if (m.reply == 'z') out << " selection " << m.selection;
    out << "\n";
  } else if (cmd == "hook") {
    need(w, 2, "hook CODE [a=..] [b=..]");
    // Keywords start at word 2 here, since word 1 is the code.
    const auto kv = keywords(w, 2);
    const Driver::Hook h = d.hook(to_int(w[1]), int_list(kv, "a"), int_list(kv, "b"));
    out << reply_name(h.reply);
    if (h.reply == 'h') out << " a " << h.a.size() << " b " << h.b.size();
    out << "\n";
  } else if (cmd == "brush" || cmd == "spin") {
    const auto kv = keywords(w, 1);
    const auto data = real_list(kv, "data");
    const auto cols = list_of(kv, "collabels");
    const auto sel = int_list(kv, "sel");
    // The table's shape comes from the lists: sel has one entry for each row and collabels one for
    // each column. With sel=0,0,1 and collabels=a,b that is 3 rows by 2 columns, so data needs 6
    // values.
    const auto nr = static_cast<std::int32_t>(sel.size());
    const auto nc = static_cast<std::int32_t>(cols.size());
    if (static_cast<long>(data.size()) != static_cast<long>(nr) * nc)
      fail(cmd + ": data needs rows*columns values (rows from sel, columns from collabels)");
    if (cmd == "brush") {
      const Driver::Brush b = d.brush(nr, nc, data, cols, list_of(kv, "rowlabels"), sel);
      out << reply_name(b.reply);
      if (b.reply == 'b') {
        out << " " << b.rows.size();
        for (const auto r : b.rows) out << " " << r;
      }
      out << "\n";
    } else {
      // The axis is x unless given, and a given one must be a single character.
      const auto axis = kv.count("axis") ? to_char(kv.at("axis")) : 'x';
      out << reply_name(d.spin(nr, nc, data, cols, axis, sel)) << "\n";
    }
  } else if (cmd == "ext") {
    need(w, 2, "ext SUB [BYTES]");
    out << reply_name(d.ext_discard(to_char(w[1]), w.size() > 2 ? w[2] : "")) << "\n";
  } else if (!run_ps_request(d, w, out, options)) {
    fail("unknown request: " + cmd);
  }
}

}  // namespace

void run_script_line(Driver& d, const Words& w, std::ostream& out, const ScriptOptions& options) {
  // Blank and comment lines leave no trace in the log, and w[0] is valid from here on.
  if (w.empty()) return;
  // The echo comes before the request, so it is there even if the driver never replies.
  if (options.verbose) {
    std::cerr << ">";
    for (const auto& word : w) std::cerr << " " << shown_bytes(word);
    std::cerr << "\n";
  }
  out << shown_bytes(w[0]) << ": ";
  try {
    serve_script_line(d, w, out, options);
  } catch (...) {
    // A line that fails still ends its line of the log, so the next
    // request's reply starts a line of its own.
    out << "?\n";
    // Flushed before rethrowing, so the "?" is out before run_script prints the message on
    // standard error.
    out.flush();
    throw;
  }
  // Each reply is written out before the next request is sent.
  out.flush();
}

// Returns how many lines threw. A request that comes back with reply A or B is logged but not
// counted.
int run_script(Driver& d, std::istream& script, std::ostream& out, const ScriptOptions& options) {
  int failures = 0;
  std::string line;
  int number = 0;
  while (std::getline(script, line)) {
    // Blank and comment lines count as well, so the number in a message matches the script's own
    // lines.
    ++number;
    if (options.progress && number % 100 == 0) std::cerr << "\rvxhost: line " << number << std::flush;
    try {
      run_script_line(d, split_script_line(line), out, options);
    } catch (const ProtocolError&) {
      // This handler must stay ahead of the general one, so that losing the driver ends the script
      // instead of counting as one failed line.
      throw;
    } catch (const std::exception& e) {
      // The message may quote the script's words.
      std::cerr << "vxhost: line " << number << ": " << shown_bytes(e.what()) << "\n";
      ++failures;
    }
  }
  // Below 100 lines no progress was shown, so there is nothing to finish. Otherwise the total
  // overwrites the last progress line and ends it with a newline.
  if (options.progress && number >= 100) std::cerr << "\rvxhost: " << number << " lines\n";
  return failures;
}

}  // namespace vxhost
