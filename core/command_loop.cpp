#include "core/command_loop.h"

#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "core/bgrp.h"
#include "core/diag.h"
#include "core/interrupt.h"
#include "core/pipe.h"
#include "core/ps_params.h"
#include "core/request_reader.h"
#include "defer/defer.h"
#include "dpylist/display_list.h"
#include "graphics/graphics.h"
#include "printer/params.h"
#include "printer/printer.h"
#include "regis/image.h"
#include "regis/input.h"
#include "regis/regis.h"

namespace vx {

namespace {

// What the loop remembers between requests.
struct LoopState {
  // The byte reply_ack sends. It holds the command being served, or the reply byte of a
  // RequestExit after a request was cut short.
  char which = 0;
  char nextch = 0;
  bool foreground = true;
  bool initialised = false;
  int brushing = 0;
  int spinning = 0;
};

LoopState loop;

void reply_bytes(const void* data, long n) { pwrite(g_reply_fd, data, n); }
void reply_ack() { reply_bytes(&loop.which, 1); }
// Words and reals leave as their four bytes in memory order, with no conversion, so the host must
// share this machine's byte order.
void reply_word(std::int32_t v) { reply_bytes(&v, 4); }
void reply_real(float v) { reply_bytes(&v, 4); }

// The ack and two elements of the block, the elements as one 8-byte write.
void reply_pair(int i, int j) {
  reply_ack();
  const float v[2] = {bgrp(i), bgrp(j)};
  reply_bytes(v, 8);
}

// Sent without an acknowledgement byte in front, unlike reply_pair.
void reply_block() { reply_bytes(g_bgrp.data(), static_cast<long>(sizeof(float)) * kBgrpSize); }

void decide_foreground() {
  // Only the presence of BATCH counts; an empty value also leads to the device code check.
  if (std::getenv("BATCH") == nullptr) {
    loop.foreground = true;
    return;
  }
  // Exact comparison is sound here because whole numbers of this size are held exactly in a float.
  // The code is read from the block, so this must run after the device set-up.
  const float code = bgrp(bg_device_code);
  loop.foreground = code == -470.0f || code == -424.0f || code == -423.0f;
}

void background_refusal(const char* msg) {
  write_stderr(msg);
  zzabt();
}

// ---- drawing requests ----

enum class Shape { Lines, Points, Polygon };

// Serves lines, points and polygons, whose bodies have one layout: n, then all x, then all y. In
// the background the device call is skipped, but the w and d calls still get the data, and the
// reply is the same.
void serve_shape(RequestReader& in, Shape shape) {
  const std::int32_t n = in.count();
  const auto x = in.reals(n);
  const auto y = in.reals(n);
  // Comes after the last read and before the first side effect, so if it ends the request with
  // RequestExit, nothing has been drawn or recorded.
  in.finish();
  InterruptBracket bracket;
  if (loop.foreground) {
    switch (shape) {
      case Shape::Lines: zlinsz(x, y, n); break;
      case Shape::Points: zpntsz(x, y, n); break;
      case Shape::Polygon: zpolyz(x, y, n); break;
    }
  }
  // The bracket spans the device call alone; the w and d calls run after it is closed.
  bracket.close();
  switch (shape) {
    case Shape::Lines:
      wlinsz(x, y, n);
      dlinsz(x, y, n);
      break;
    case Shape::Points:
      wpntsz(x, y, n);
      dpntsz(x, y, n);
      break;
    case Shape::Polygon:
      wpolyz(x, y, n);
      dpolyz(x, y, n);
      break;
  }
  reply_pair(bg_last_x, bg_last_y);
}

void serve_segments(RequestReader& in) {
  // The body is four whole arrays, one after another, not four values per segment.
  const std::int32_t n = in.count();
  const auto x1 = in.reals(n);
  const auto y1 = in.reals(n);
  const auto x2 = in.reals(n);
  const auto y2 = in.reals(n);
  in.finish();
  InterruptBracket bracket;
  if (loop.foreground) zsegsz(x1, y1, x2, y2, n);
  bracket.close();
  wsegsz(x1, y1, x2, y2, n);
  dsegsz(x1, y1, x2, y2, n);
  reply_pair(bg_last_x, bg_last_y);
}

void serve_text(RequestReader& in) {
  // The length comes first but the characters last, after x, y and adj, so the reads must stay in
  // this order. The reply gives the end of the text, not the last drawn position.
  const std::int32_t n = in.count();
  const float x = in.real();
  const float y = in.real();
  const float adj = in.real();
  const auto text = in.bytes(n);
  in.finish();
  InterruptBracket bracket;
  if (loop.foreground) ztextz(x, y, text.data(), n, adj);
  bracket.close();
  wtextz(x, y, text.data(), n, adj);
  dtextz(x, y, text.data(), n, adj);
  reply_pair(bg_text_end_x, bg_text_end_y);
}

// Unlike the drawing requests, the w call comes before the device, and all three calls sit inside
// the bracket.
void serve_eject() {
  InterruptBracket bracket;
  wejecz();
  if (loop.foreground) zejecz();
  dejecz();
  bracket.close();
  reply_ack();
}

// Follows the order of serve_eject but leaves the display list alone.
void serve_wrap() {
  InterruptBracket bracket;
  wwrapz();
  if (loop.foreground) zwrapz();
  bracket.close();
  reply_ack();
}

void serve_diff(RequestReader& in) {
  const std::int32_t n = in.count();
  const auto v = in.reals(n);
  in.finish();
  // n counts reals, not pairs: the list 10, 3, 8, 2 has n of 4 and sets the colour to 3 and the
  // line type to 2. The block changes first, then the w and d calls get the same list unfiltered.
  amdiff(v, n);
  wdiffz(v, n);
  ddiffz(v, n);
  reply_ack();
}

void serve_defer(RequestReader& in) {
  const std::int32_t mode = in.word();
  const std::int32_t n = in.count();
  auto name = in.bytes(n);
  in.finish();
  const std::string text = host_text(name, n);
  // The length passed on is the count received from the host, not the length of the converted
  // text.
  wcopyz(mode, text.c_str(), n);
  reply_ack();
}

// Set-up happens once; a repeated request gets just the block. The block is the whole reply, with
// no acknowledgement ahead of it.
void serve_init() {
  if (!loop.initialised) {
    reset_ps_par();
    // The count is 0, but the vector holds one element so the list is not empty.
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
    const std::int32_t n = in.word();
    // At least one element, so the device set-up always has a list.
    auto p = alloc_array<float>(std::max<long>(1, n));
    // For a zero or negative n nothing is read, and the set-up gets the one-element list along
    // with n as received.
    if (n > 0) pread(g_request_fd, p.data(), static_cast<long>(n) * 4);
    pbegnz(p, n);
    winitz();
    loop.initialised = true;
    dinitz(std::span<const float>(g_bgrp.data(), 130), 130);
    decide_foreground();
  }
  reply_block();
}

// ---- graphic input ----

void serve_read_points(RequestReader& in) {
  const std::int32_t nmax = in.count();
  in.finish();
  auto x = alloc_array<float>(nmax);
  auto y = alloc_array<float>(nmax);
  int count = 0;
  InterruptBracket bracket;
  if (loop.foreground) {
    zrdpnz(x, y, count, nmax);
  } else {
    background_refusal("Error:  No graphic input in background\n");
  }
  bracket.close();
  // The count comes from the device and sizes the replies below, so it is held to the buffers:
  // with nmax of 10, a count of 12 is sent as 10.
  count = std::clamp(count, 0, static_cast<int>(nmax));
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
  // Stores the second byte of the request, w or i, which picks between the two device calls;
  // another value is reported and aborts.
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
  // Turns device units back into user units: with an offset of 100 and a scale of 50, an ix of 350
  // gives 5. The scales must not be zero.
  const double ux = (static_cast<double>(ix) - bgrp(bg_x_offset)) / bgrp(bg_x_scale);
  const double uy = (static_cast<double>(iy) - bgrp(bg_y_offset)) / bgrp(bg_y_scale);
  reply_ack();
  reply_real(static_cast<float>(ux));
  reply_real(static_cast<float>(uy));
  reply_word(key);
}

void serve_mode(RequestReader& in) {
  // Once accepted, this byte is also sent back after the acknowledgement, so the host sees which
  // mode was set.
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
  const std::int32_t na = in.word();
  auto a = in.words(na);
  const std::int32_t nb = in.word();
  auto b = in.words(nb);
  // These start as the received counts, and after the call they say how many words to return. The
  // reply mirrors the body: each count, then its words if there are any.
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
  const std::int32_t nx = in.count();
  const auto x = in.reals(nx);
  const std::int32_t ny = in.count();
  const auto y = in.reals(ny);
  const std::int32_t nz = in.count();
  const auto z = in.reals(nz);
  const float zlow = in.real();
  const float zhigh = in.real();
  const float missing = in.real();
  in.finish();
  // The display list gets the image before the device does, the reverse of the order in
  // serve_shape.
  dimagz(x, y, z, nx, ny, nz, zlow, zhigh, missing);
  zimagz(x, y, z, nx, ny, nz, zlow, zhigh, missing);
  reply_ack();
}

void serve_colour_map(RequestReader& in) {
  const std::int32_t n = in.word();
  // A zero or negative n has no arrays behind it, so the request is just acknowledged.
  if (n > 0) {
    const auto a = in.words(n);
    const auto b = in.words(n);
    const auto c = in.words(n);
    const auto d = in.words(n);
    zscolz(n, a, b, c, d);
  }
  reply_ack();
}

void serve_printgraph(RequestReader& in) {
  const std::int32_t n = in.count();
  const auto name = in.bytes(n);
  in.finish();
  const std::string options = host_text(name, n);
  zsavez(options.c_str());
  reply_ack();
}

// ---- brushing and spinning ----

// Labels: count times (len, bytes), packed into a buffer of total bytes with
// an offset table.  Labels that do not fit the stated total mark the body bad.
struct Labels {
  std::vector<std::int32_t> offsets;
  std::vector<char> text;
};

// Labels "ab" and "cde" with a total of 5 give offsets 0 and 2 and fill the buffer exactly.
Labels read_labels(RequestReader& in, std::int32_t total, std::int32_t count) {
  Labels labels;
  labels.text = alloc_array<char>(RequestReader::elements(total));
  labels.offsets = alloc_array<std::int32_t>(RequestReader::elements(count));
  long used = 0;
  for (std::int32_t i = 0; i < count; ++i) {
    const std::int32_t len = in.count();
    // The bytes are read even when the label will not fit, which keeps the input at the start of
    // the next field.
    const auto bytes = in.bytes(len);
    labels.offsets[static_cast<std::size_t>(i)] = static_cast<std::int32_t>(used);
    const long n = RequestReader::elements(len);
    if (used + n <= static_cast<long>(labels.text.size())) {
      std::copy_n(bytes.data(), n, labels.text.data() + used);
    } else {
      in.mark_bad();
    }
    // Grows for a label that did not fit too, so later labels cannot slip into the space left
    // over.
    used += n;
  }
  return labels;
}

long cells(std::int32_t nr, std::int32_t nc) {
  return RequestReader::elements(nr) * RequestReader::elements(nc);
}

void serve_brush(RequestReader& in) {
  const std::int32_t nr = in.count();
  const std::int32_t nc = in.count();
  const auto data = in.reals(cells(nr, nc));
  const std::int32_t bp1 = in.word();
  const std::int32_t bp2 = in.word();
  const std::int32_t clen = in.count();
  const Labels cols = read_labels(in, clen, nc);
  const std::int32_t rlen = in.count();
  const Labels rows = read_labels(in, rlen, nr);
  const auto sel = in.words(nr);
  in.finish();
  const auto work = alloc_array<std::int32_t>(nr);
  InterruptBracket bracket;
  if (!loop.foreground) background_refusal("Error:  No brushing in background\n");
  loop.brushing = 1;
  // The device works on the entry that dbrshz returns, and the reply below is read from that same
  // entry. The order of these two calls therefore matters.
  BrushEntry& entry = dbrshz(data, nr, nc, bp1, bp2, clen, rlen, cols.offsets, cols.text,
                             rows.offsets, rows.text, work, sel, 0, 1);
  zbrshz(entry, 1);
  bracket.close();
  // A null sel_count is taken as nothing selected.
  const int count = entry.sel_count ? *entry.sel_count : 0;
  reply_ack();
  reply_word(count);
  if (count > 0) {
    std::vector<std::int32_t> selected;
    // Turns per-row flags into row numbers counted from one: flags 0, 1, 0, 1 with a count of 2
    // give 2 and 4.
    for (std::size_t i = 0; i < entry.sel.size() && static_cast<int>(selected.size()) < count; ++i)
      if (entry.sel[i] != 0) selected.push_back(static_cast<std::int32_t>(i + 1));
    // The count has already been sent, so if fewer flags are set the list is padded with zeros to
    // that length.
    selected.resize(static_cast<std::size_t>(count), 0);
    reply_bytes(selected.data(), 4L * count);
  }
  loop.brushing = 0;
}

// Takes column labels but no row labels, and answers with the acknowledgement alone; the selection
// is not sent back.
void serve_spin(RequestReader& in) {
  const std::int32_t nr = in.count();
  const std::int32_t nc = in.count();
  const auto data = in.reals(cells(nr, nc));
  const std::int32_t clen = in.count();
  const Labels cols = read_labels(in, clen, nc);
  const char axis = in.byte();
  const auto sel = in.words(nr);
  in.finish();
  InterruptBracket bracket;
  if (!loop.foreground) background_refusal("Error:  no spinning in background\n");
  loop.spinning = 1;
  SpinEntry& entry = dspinz(data, nr, nc, clen, cols.offsets, cols.text, axis, sel, 1);
  zspinz(entry, 1);
  bracket.close();
  reply_ack();
  loop.spinning = 0;
}

// ---- extended requests ----

void serve_menu(RequestReader& in) {
  const std::int32_t n = in.count();
  const std::int32_t total = in.count();
  const auto lens = in.words(n);
  long sum = 0;
  for (const std::int32_t len : lens) {
    // Must be marked before finish, since the length is later cast to an unsigned size, where -1
    // would become a huge number.
    if (len < 0) in.mark_bad();
    sum += RequestReader::elements(len);
  }
  const auto text = in.bytes(sum);
  // A buffer of total bytes cannot hold more than total bytes of items,
  // and a menu needs at least its title.
  if (sum > total || n < 1) in.mark_bad();
  in.finish();
  std::vector<std::string> items;
  long pos = 0;
  for (const std::int32_t len : lens) {
    std::string item(text.data() + pos, static_cast<std::size_t>(len));
    // An item ends at its first zero byte: "Quit" padded with zeros to 6 bytes becomes 4
    // characters, while pos still advances by 6.
    const auto nul = item.find('\0');
    if (nul != std::string::npos) item.resize(nul);
    items.push_back(std::move(item));
    pos += len;
  }
  // Pointers are taken only once items is complete; adding to it later could move the strings and
  // leave the pointers dangling.
  std::vector<const char*> pointers;
  for (const auto& item : items) pointers.push_back(item.c_str());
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
    // Reading byte by byte needs no buffer, whatever count the host states.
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
    // An unrecognised sub-request is taken to be a count followed by that many bytes. Skipping
    // them leaves the input at the next command.
    default: serve_discard(in); break;
  }
}

// Writes no reply itself and, unlike a bad mode in serve_mode, does not call zzabt.
void unknown_command(char byte) {
  dmfatl("Pipe error.");
  dmdiag(dmfmt("Bad operation to device driver: %c.", byte));
}

void serve(char cmd) {
  // A new reader for each command, so a body marked bad does not affect the next one.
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

void reset_command_loop() { loop = LoopState{}; }

void command_loop() {
  for (;;) {
    char byte = 0;
    // End of input and a read error both end the loop.
    if (my_read(g_request_fd, &byte, 1) <= 0) return;
    // Must be set before serve, because the handlers send it as their acknowledgement.
    loop.which = byte;
    // A RequestExit ends just the current request, and the loop goes on with the next command
    // byte; other exceptions pass through to the caller.
    try {
      serve(byte);
    } catch (const RequestExit& exit) {
      // The reply byte has been written; the request's buffers are gone.
      loop.which = exit.reply;
    }
  }
}

}  // namespace vx
