#include "server/command_loop.h"

#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <new>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/bgrp.h"
#include "core/diag.h"
#include "core/interrupt.h"
#include "core/null_device.h"
#include "core/pipe.h"
#include "core/transform.h"
#include "defer/defer.h"
#include "dpylist/recorders.h"
#include "graphics/graphics.h"
#include "printer/params.h"
#include "printer/printer.h"
#include "regis/device.h"
#include "regis/image.h"
#include "regis/input.h"
#include "regis/regis.h"
#include "server/backends.h"
#include "server/printgraph.h"
#include "server/ps_params.h"
#include "server/request_reader.h"

namespace vx {

namespace {

// What the loop remembers between requests.
struct LoopState {
  char which = 0;
  char nextch = 0;
  bool foreground = true;
  bool initialised = false;
  int brushing = 0;
  int spinning = 0;
};

LoopState loop;

// The device parameters of "M" that the set-up uses.
constexpr std::int32_t kDeviceParameters = 4;

void reply_bytes(const void* data, long n) { pwrite(g_reply_fd, data, n); }
void reply_ack() { reply_bytes(&loop.which, 1); }
void reply_word(std::int32_t v) { reply_bytes(&v, 4); }
void reply_real(float v) { reply_bytes(&v, 4); }

// The ack and two elements of the block, the elements as one 8-byte write.
void reply_pair(int i, int j) {
  reply_ack();
  const float v[2] = {bgrp(i), bgrp(j)};
  reply_bytes(v, 8);
}

void reply_block() { reply_bytes(g_bgrp.data(), static_cast<long>(sizeof(float)) * kBgrpSize); }

void decide_foreground() {
  if (std::getenv("BATCH") == nullptr) {
    loop.foreground = true;
    return;
  }
  const float code = bgrp(bg_device_code);
  loop.foreground = code == -470.0f || code == -424.0f || code == -423.0f;
}

// The device the drawing requests draw on: nothing is drawn in background.
Device& screen() { return loop.foreground ? regis_device() : null_device(); }

void background_refusal(const char* msg) {
  write_stderr(msg);
  zzabt();
}

// After end of input inside a body: n cut to the elements that every one of
// the arrays received, and the arrays to n.  A body that arrived whole is
// left as it is.
template <class... Arrays>
std::int32_t cut_to(const RequestReader& in, std::int32_t n, Arrays&... arrays) {
  if (!in.ended()) return n;
  long have = n;
  ((have = std::min<long>(have, static_cast<long>(arrays.size()))), ...);
  n = in.cut(n, have);
  const auto keep = static_cast<std::size_t>(RequestReader::elements(n));
  ((arrays.size() > keep ? arrays.resize(keep) : void()), ...);
  return n;
}

// ---- drawing requests ----

enum class Shape { Lines, Points, Polygon };

void serve_shape(RequestReader& in, Shape shape) {
  std::int32_t n = in.count();
  auto x = in.reals(n);
  auto y = in.reals(n);
  in.finish();
  n = cut_to(in, n, x, y);
  InterruptBracket bracket;
  const PathView path{x, y, n};
  switch (shape) {
    case Shape::Lines: screen().lines(path); break;
    case Shape::Points: screen().points(path); break;
    case Shape::Polygon: screen().polygon(path); break;
  }
  bracket.close();
  // The display list takes the request's arrays over: recording copies
  // nothing.
  switch (shape) {
    case Shape::Lines:
      wlinsz(x, y, n);
      dlinsz(std::move(x), std::move(y), n);
      break;
    case Shape::Points:
      wpntsz(x, y, n);
      dpntsz(std::move(x), std::move(y), n);
      break;
    case Shape::Polygon:
      wpolyz(x, y, n);
      dpolyz(std::move(x), std::move(y), n);
      break;
  }
  reply_pair(bg_last_x, bg_last_y);
}

void serve_segments(RequestReader& in) {
  std::int32_t n = in.count();
  auto x1 = in.reals(n);
  auto y1 = in.reals(n);
  auto x2 = in.reals(n);
  auto y2 = in.reals(n);
  in.finish();
  n = cut_to(in, n, x1, y1, x2, y2);
  InterruptBracket bracket;
  screen().segments({x1, y1, x2, y2, n});
  bracket.close();
  wsegsz(x1, y1, x2, y2, n);
  dsegsz(std::move(x1), std::move(y1), std::move(x2), std::move(y2), n);
  reply_pair(bg_last_x, bg_last_y);
}

void serve_text(RequestReader& in) {
  std::int32_t n = in.count();
  const float x = in.real();
  const float y = in.real();
  const float adj = in.real();
  auto text = in.bytes(n);  // the characters and a NUL
  in.finish();
  n = in.cut(n, static_cast<long>(text.size()) - 1);
  InterruptBracket bracket;
  screen().text({x, y, text.data(), n, adj});
  bracket.close();
  wtextz(x, y, text.data(), n, adj);
  dtextz(x, y, std::move(text), n, adj);
  reply_pair(bg_text_end_x, bg_text_end_y);
}

void serve_eject() {
  InterruptBracket bracket;
  wejecz();
  screen().new_frame();
  dejecz();
  bracket.close();
  reply_ack();
}

void serve_wrap() {
  InterruptBracket bracket;
  wwrapz();
  screen().wrap_up();
  bracket.close();
  reply_ack();
}

void serve_diff(RequestReader& in) {
  std::int32_t n = in.count();
  auto v = in.reals(n);
  in.finish();
  n = cut_to(in, n, v);
  amdiff(v, n);
  wdiffz(v, n);
  ddiffz(std::move(v), n);
  reply_ack();
}

void serve_defer(RequestReader& in) {
  const std::int32_t mode = in.word();
  std::int32_t n = in.count();
  const std::string name = in.text(n);
  in.finish();
  if (in.ended()) n = static_cast<std::int32_t>(name.size());
  wcopyz(mode, name.c_str(), n);
  reply_ack();
}

void serve_init() {
  if (!loop.initialised) {
    reset_ps_par();
    const std::vector<float> none(1, 0.0f);
    pbegnz(none, 0);
    winitz();
    loop.initialised = true;
    decide_foreground();
  }
  reply_block();
}

void serve_init_with_params(RequestReader& in) {
  if (!loop.initialised) {
    reset_ps_par();
    std::int32_t n = in.word();
    // The device set-up uses the first few parameters; any beyond them are
    // read and dropped, so no count makes this reply anything but the block.
    auto p = in.reals(std::min(n, kDeviceParameters));
    in.discard(RequestReader::elements(n) - RequestReader::elements(std::min(n, kDeviceParameters)), 4);
    in.finish();
    n = cut_to(in, n, p);
    if (p.empty()) p.push_back(0.0f);  // the set-up always has a list
    pbegnz(p, std::min(n, kDeviceParameters));
    winitz();
    loop.initialised = true;
    dinitz(std::span<const float>(g_bgrp.data(), 130), 130);
    decide_foreground();
  }
  reply_block();
}

// ---- graphic input ----

// Room for n reals under the my_calloc rules, left unwritten: the pages are
// made resident only as values are stored.
std::unique_ptr<float[]> uninitialised_reals(long n) {
  n = RequestReader::elements(n);
  charge_budget(n, 4);
  auto room = guard_memory([&] { return std::make_unique_for_overwrite<float[]>(static_cast<std::size_t>(n)); });
  if (g_alloc_trace) trace_calloc(n, 4, room.get());
  return room;
}

void serve_read_points(RequestReader& in) {
  const std::int32_t nmax = in.count();
  in.finish();
  // Room for nmax points, written only as they are typed.
  const auto x_room = uninitialised_reals(nmax);
  const auto y_room = uninitialised_reals(nmax);
  const std::span<float> x(x_room.get(), static_cast<std::size_t>(RequestReader::elements(nmax)));
  const std::span<float> y(y_room.get(), x.size());
  int count = 0;
  InterruptBracket bracket;
  if (loop.foreground) {
    zrdpnz(x, y, count, nmax);
  } else {
    background_refusal("Error:  No graphic input in background\n");
  }
  bracket.close();
  count = std::clamp(count, 0, static_cast<int>(std::min(x.size(), y.size())));
  reply_ack();
  reply_word(count);
  if (count > 0) {
    reply_bytes(x.data(), 4L * count);
    reply_bytes(y.data(), 4L * count);
  }
}

void serve_locator() {
  char kind = 0;
  if (my_read(g_request_fd, &kind, 1) != 1) zzabt();
  loop.nextch = kind;
  int ix = 0, iy = 0, key = 0;
  InterruptBracket bracket;
  if (loop.foreground) {
    if (kind == 'w') {
      zquxyz(ix, iy, key);
    } else if (kind == 'i') {
      zquxyznw(ix, iy, key);
    } else {
      dmfatl("Pipe error.");
      dmdiag(dmfmt("Expecting i or w after q, got %c=%o.", kind, static_cast<unsigned char>(kind)));
      zzabt();
    }
  } else {
    background_refusal("Error:  No graphic input in background\n");
  }
  bracket.close();
  const Transform t = Transform::current();
  const double ux = t.user_x(ix);
  const double uy = t.user_y(iy);
  reply_ack();
  reply_real(static_cast<float>(ux));
  reply_real(static_cast<float>(uy));
  reply_word(key);
}

void serve_mode(RequestReader& in) {
  loop.nextch = in.byte();
  if (loop.nextch == 't' || loop.nextch == 'g') {
    zsmodz(loop.nextch);
  } else {
    dmfatl("Pipe error.");
    dmdiag(dmfmt("Bad operation to device driver: %c %c.", loop.which, loop.nextch));
    zzabt();
  }
  reply_ack();
  reply_bytes(&loop.nextch, 1);
}

void serve_hook(RequestReader& in) {
  const std::int32_t code = in.word();
  std::int32_t na = in.count();
  auto a = in.words(na);
  std::int32_t nb = in.count();
  auto b = in.words(nb);
  in.finish();
  na = cut_to(in, na, a);
  nb = cut_to(in, nb, b);
  int na_out = na, nb_out = nb;
  zhookz(code, a, na_out, b, nb_out);
  // The buffers are sized by the counts received; never send more.
  na_out = std::min(na_out, na);
  nb_out = std::min(nb_out, nb);
  reply_ack();
  reply_word(na_out);
  if (na_out > 0) reply_bytes(a.data(), 4L * na_out);
  reply_word(nb_out);
  if (nb_out > 0) reply_bytes(b.data(), 4L * nb_out);
}

// ---- images, colour map, redraw, printgraph ----

void serve_image(RequestReader& in) {
  std::int32_t nx = in.count();
  auto x = in.reals(nx);
  std::int32_t ny = in.count();
  auto y = in.reals(ny);
  std::int32_t nz = in.count();
  auto z = in.reals(nz);
  const float zlow = in.real();
  const float zhigh = in.real();
  const float missing = in.real();
  in.finish();
  nx = cut_to(in, nx, x);
  ny = cut_to(in, ny, y);
  nz = cut_to(in, nz, z);
  // Recorded first; the terminal then draws from the entry's own arrays.
  const ImageEntry& image = dimagz({.x = std::move(x), .y = std::move(y), .z = std::move(z),
                                    .nx = nx, .ny = ny, .nz = nz, .zlow = zlow, .zhigh = zhigh,
                                    .missing = missing});
  regis_device().image(image.view());
  reply_ack();
}

void serve_colour_map(RequestReader& in) {
  std::int32_t n = in.word();
  if (n > 0) {
    auto a = in.words(n);
    auto b = in.words(n);
    auto c = in.words(n);
    auto d = in.words(n);
    in.finish();
    n = cut_to(in, n, a, b, c, d);
    zscolz(n, a, b, c, d);
  }
  reply_ack();
}

void serve_printgraph(RequestReader& in) {
  const std::int32_t n = in.count();
  const std::string options = in.text(n);
  in.finish();
  zsavez(options.c_str());
  reply_ack();
}

// ---- brushing and spinning ----

// Labels: count times (len, bytes), packed into a buffer of total bytes with
// an offset table.  Labels that do not fit the stated total mark the body
// bad.  Both tables get room for their counts first and grow as the labels
// arrive, and the reading stops at end of input.
struct Labels {
  std::vector<std::int32_t> offsets;
  std::vector<char> text;
  std::int32_t total = 0;  // the stated total, cut to the bytes that arrived
};

Labels read_labels(RequestReader& in, std::int32_t total, std::int32_t count) {
  Labels labels;
  labels.total = total;
  // Tables that cannot be held: the labels are read and dropped.
  const bool keep = in.room(labels.text, RequestReader::elements(total)) &&
                    in.room(labels.offsets, RequestReader::elements(count));
  long used = 0;
  for (std::int32_t i = 0; i < count && !in.ended(); ++i) {
    const long len = RequestReader::elements(in.count());
    if (!keep) {
      in.discard(len);
      continue;
    }
    if (used + len <= RequestReader::elements(total)) {
      if (in.append(labels.text, len) < len) break;  // the input ended inside the label
    } else {
      in.mark_bad();
      in.discard(len);
    }
    if (in.ended()) break;
    labels.offsets.push_back(static_cast<std::int32_t>(used));  // within the room
    used += len;
  }
  // Cut short, the total is the bytes that arrived.  (A whole body keeps
  // its stated total; the record fills what the labels left of it.)
  if (in.ended()) labels.total = static_cast<std::int32_t>(labels.text.size());
  return labels;
}

long cells(std::int32_t nr, std::int32_t nc) {
  return RequestReader::elements(nr) * RequestReader::elements(nc);
}

// The table of a brush or spin body cut short by end of input: the rows are
// those whose selection flag arrived (it is the last field, so everything
// before such a row is whole); without any row, the columns are those whose
// labels arrived.  Returns the table's new size.
long cut_table(std::int32_t& nr, std::int32_t& nc, long rows_whole, long cols_whole) {
  nr = static_cast<std::int32_t>(std::min<long>(RequestReader::elements(nr), rows_whole));
  if (nr == 0) nc = static_cast<std::int32_t>(std::min<long>(RequestReader::elements(nc), cols_whole));
  return cells(nr, nc);
}

void serve_brush(RequestReader& in) {
  std::int32_t nr = in.count();
  std::int32_t nc = in.count();
  auto data = in.reals(cells(nr, nc));
  const std::int32_t bp1 = in.word();
  const std::int32_t bp2 = in.word();
  const std::int32_t clen = in.count();
  Labels cols = read_labels(in, clen, nc);
  const std::int32_t rlen = in.count();
  Labels rows = read_labels(in, rlen, nr);
  auto sel = in.words(nr);
  in.finish();
  if (in.ended()) {
    const long rows_whole = std::min(static_cast<long>(sel.size()), static_cast<long>(rows.offsets.size()));
    data.resize(std::min(data.size(), static_cast<std::size_t>(
                                          cut_table(nr, nc, rows_whole, static_cast<long>(cols.offsets.size())))));
    cols.offsets.resize(std::min(cols.offsets.size(), static_cast<std::size_t>(RequestReader::elements(nc))));
    rows.offsets.resize(std::min(rows.offsets.size(), static_cast<std::size_t>(nr)));
    sel.resize(std::min(sel.size(), static_cast<std::size_t>(nr)));
  }
  const auto work = alloc_array<std::int32_t>(nr);
  InterruptBracket bracket;
  if (!loop.foreground) background_refusal("Error:  No brushing in background\n");
  loop.brushing = 1;
  BrushEntry& entry = dbrshz({.data = data, .nr = nr, .nc = nc, .bp1 = bp1, .bp2 = bp2,
                              .clen = cols.total, .rlen = rows.total, .col_offsets = cols.offsets,
                              .col_text = cols.text, .row_offsets = rows.offsets,
                              .row_text = rows.text, .work = work, .sel = sel, .sel_count = 0,
                              .flag = 1});
  zbrshz(entry, 1);
  bracket.close();
  const int count = entry.sel_count ? *entry.sel_count : 0;
  reply_ack();
  reply_word(count);
  if (count > 0) {
    std::vector<std::int32_t> selected;
    for (std::size_t i = 0; i < entry.sel.size() && static_cast<int>(selected.size()) < count; ++i)
      if (entry.sel[i] != 0) selected.push_back(static_cast<std::int32_t>(i + 1));
    selected.resize(static_cast<std::size_t>(count), 0);
    reply_bytes(selected.data(), 4L * count);
  }
  loop.brushing = 0;
}

void serve_spin(RequestReader& in) {
  std::int32_t nr = in.count();
  std::int32_t nc = in.count();
  auto data = in.reals(cells(nr, nc));
  const std::int32_t clen = in.count();
  Labels cols = read_labels(in, clen, nc);
  const char axis = in.byte();
  auto sel = in.words(nr);
  in.finish();
  if (in.ended()) {
    data.resize(std::min(data.size(), static_cast<std::size_t>(cut_table(
                                          nr, nc, static_cast<long>(sel.size()), static_cast<long>(cols.offsets.size())))));
    cols.offsets.resize(std::min(cols.offsets.size(), static_cast<std::size_t>(RequestReader::elements(nc))));
    sel.resize(std::min(sel.size(), static_cast<std::size_t>(nr)));
  }
  InterruptBracket bracket;
  if (!loop.foreground) background_refusal("Error:  no spinning in background\n");
  loop.spinning = 1;
  SpinEntry& entry = dspinz({.data = data, .nr = nr, .nc = nc, .clen = cols.total,
                             .col_offsets = cols.offsets, .col_text = cols.text, .axis = axis,
                             .sel = sel, .flag = 1});
  zspinz(entry, 1);
  bracket.close();
  reply_ack();
  loop.spinning = 0;
}

// ---- extended requests ----

void serve_menu(RequestReader& in) {
  std::int32_t n = in.count();
  const std::int32_t total = in.count();
  long sum = 0;
  auto lens = in.lengths(n, sum);
  // A buffer of total bytes cannot hold more than total bytes of items.
  if (sum > total) in.mark_bad();
  // The items are read into one buffer, each followed by a NUL of its own,
  // so that an item without one still ends there; the menu points into it.
  // Items that cannot be held are read and dropped.
  std::vector<char> text;
  std::vector<long> starts;
  std::int32_t whole = 0;
  if (in.room(text, sum + static_cast<long>(lens.size())) && in.room(starts, static_cast<long>(lens.size()))) {
    for (const std::int32_t len : lens) {
      const long start = static_cast<long>(text.size());
      if (in.append(text, RequestReader::elements(len)) < RequestReader::elements(len)) break;
      starts.push_back(start);
      text.push_back('\0');  // within the room
      ++whole;
    }
  } else {
    in.discard(sum);
  }
  n = in.cut(n, whole);
  if (n < 1) in.mark_bad();  // a menu needs at least its title
  in.finish();
  auto pointers = alloc_array<const char*>(n);
  for (std::int32_t i = 0; i < n; ++i)
    pointers[static_cast<std::size_t>(i)] = text.data() + starts[static_cast<std::size_t>(i)];
  InterruptBracket bracket;
  const int selection = zmenuz(pointers, n);
  bracket.close();
  reply_ack();
  reply_word(4);
  reply_word(selection);
}

void serve_discard(RequestReader& in) {
  const std::int32_t n = in.count();
  // At end of input the rest of the count is not waited for: the request
  // completes and the loop ends at the next command byte.
  for (std::int32_t i = 0; i < n; ++i) {
    char c;
    if (my_read(g_request_fd, &c, 1) < 1) break;
  }
  in.finish();
  reply_ack();
  const char zero = 0;
  reply_bytes(&zero, 1);
}

void serve_extended(RequestReader& in) {
  loop.which = 'z';
  const char sub = in.byte();
  switch (sub) {
    case 'm': serve_menu(in); break;
    case 'p':
      serve_ps_param_request(in);
      reply_ack();
      break;
    default: serve_discard(in); break;
  }
}

void unknown_command(char byte) {
  dmfatl("Pipe error.");
  dmdiag(dmfmt("Bad operation to device driver: %c.", byte));
}

void serve(char cmd) {
  RequestReader in(g_request_fd);
  switch (cmd) {
    case 'C': serve_defer(in); break;
    case 'D': serve_diff(in); break;
    case 'E': serve_eject(); break;
    case 'G': serve_shape(in, Shape::Polygon); break;
    case 'I': serve_init(); break;
    case 'L': serve_shape(in, Shape::Lines); break;
    case 'M': serve_init_with_params(in); break;
    case 'P': serve_shape(in, Shape::Points); break;
    case 'Q': serve_read_points(in); break;
    case 'S': serve_segments(in); break;
    case 'T': serve_text(in); break;
    case 'W': reply_ack(); break;
    case 'X': serve_wrap(); break;
    case 'b': serve_brush(in); break;
    case 'c': serve_colour_map(in); break;
    case 'd':
      refresh_display();
      reply_ack();
      break;
    case 'h': serve_hook(in); break;
    case 'i': serve_image(in); break;
    case 'm': serve_mode(in); break;
    case 'q': serve_locator(); break;
    case 'r': serve_spin(in); break;
    case 's': serve_printgraph(in); break;
    case 'z': serve_extended(in); break;
    default: unknown_command(cmd); break;
  }
}

}  // namespace

void reset_command_loop() {
  loop = LoopState{};
  install_driver_backends();
}

void command_loop() {
  for (;;) {
    char byte = 0;
    if (my_read(g_request_fd, &byte, 1) <= 0) return;
    loop.which = byte;
    try {
      // Memory that runs out where no allocation routine stands guard ends
      // the request the same way as theirs: the message and "A".
      try {
        serve(byte);
      } catch (const std::bad_alloc&) {
        out_of_memory();
      } catch (const std::length_error&) {
        out_of_memory();
      }
    } catch (const RequestExit& exit) {
      // The reply byte has been written; the request's buffers are gone.
      loop.which = exit.reply;
    }
  }
}

}  // namespace vx
