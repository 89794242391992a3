// Pictures of terminal streams: the ReGIS graphics and the text a program
// writes, drawn into a screen image as the terminal shows them.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "host/formats/bitmap.h"

namespace vxhost {

struct RegisPicture {
  // The graphics plane alone.
  Screen screen;  // the screen at the end of the stream
  // The last screen that held a drawing: the end screen, or, when the
  // stream ends with an erased screen (as a new frame or the wrap-up leaves
  // it), the screen just before the erase that blanked it.
  Screen shown;
  // The same two with the text screen laid over the graphics: the whole
  // screen as the user sees it.  When the graphics are blank at the end,
  // the second is the whole screen just before the first erase (of text or
  // graphics) of the last drawing, so that the text written after it, as
  // the driver's closing messages, does not hide the picture.
  Screen whole;
  Screen whole_shown;
};

// Which answer the stream asked the terminal for.
enum class ReportRequest {
  None,
  Position,             // "R(P)": the current position, at once
  InteractivePosition,  // "R(P(I))": a cross-hair, then the key and position
};

struct PixelPoint {
  int x = 0;
  int y = 0;
};

// The text cursor: its cell, and the pixels of that cell on the screen.
// The terminal's cursor is a block: the whole cell is shown inverted.
struct TextCursor {
  int line = 0, column = 0;
  int x = 0, y = 0, width = 0, height = 0;
};

// Show the text cursor on a picture of the screen: its cell inverted.
void draw_text_cursor(Screen& screen, const TextCursor& cursor);

// A terminal screen fed with a stream piece by piece.  Graphics and text are
// drawn as soon as each ReGIS instruction or control sequence is complete;
// finish() then takes what is left as the end of the stream.
class TerminalScreen {
 public:
  // line_feed_returns: a line feed also returns to the first column, as the
  // stream shows on a terminal whose line adds the carriage return (a file
  // written by a program); false for a stream that arrives with its own.
  explicit TerminalScreen(bool line_feed_returns = true);
  ~TerminalScreen();
  TerminalScreen(const TerminalScreen&) = delete;
  TerminalScreen& operator=(const TerminalScreen&) = delete;

  void feed(std::string_view bytes);
  void finish();

  Screen view() const;  // graphics and text as they are now
  RegisPicture picture() const;

  // The latest report request since the last call, and None after it.
  ReportRequest take_report_request();
  // The current ReGIS position, in pixels of the screen.
  PixelPoint graphics_position() const;
  // The position report for a pixel: "[x,y]" in the current addressing.
  std::string position_report(PixelPoint p) const;
  // The text screen: one byte a cell, rows from the top.
  std::string text_line(int line) const;
  // The text cursor where the terminal shows it: none while the stream has
  // hidden it, or while it is inside ReGIS.  Pictures leave it out; a live
  // screen draws it with draw_text_cursor.
  std::optional<TextCursor> text_cursor() const;

  // The work and the memory of reading the stream: bytes looked at while
  // waiting for the ends of unfinished pieces, and bytes held.
  std::size_t scanned_bytes() const;
  std::size_t buffered_bytes() const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

// Draw a whole terminal stream.  ANSI sequences and ReGIS this renderer
// does not know are skipped.  Until the stream sets its own (the driver
// sets its own at start), the addressing is the terminal's: [0,0] at the
// upper left, [799,479] at the lower right.  ReGIS writes in register 3 of
// the colour map, white, on register 0, black, until W(I) and S(I) choose
// others; S(M) sets a register's grey.
RegisPicture render_regis(std::string_view stream);

}  // namespace vxhost
