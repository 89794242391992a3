// The input of vxhost term's user terminal, split into what the user typed,
// cursor keys, mouse reports and the terminal's answers to its questions.
#pragma once

#include <chrono>
#include <string>
#include <string_view>
#include <vector>

namespace vxhost {

enum class InputKind {
  Bytes,       // typed bytes, controls included, and a lone escape
  Key,         // any other key's escape sequence, as typed
  Arrow,       // a cursor key: dx or dy of -1 or 1, step 10 with a modifier
  Mouse,       // an SGR mouse report
  Attributes,  // primary device attributes: "\e[?" values "c"
  ModeReport,  // a mode report: "\e[?" mode ";" value "$y"
  CellSize,    // the cell size report: "\e[6;" height ";" width "t"
  WindowSize,     // the text area's size in pixels: "\e[4;" height ";" width "t"
  GraphicsReply,  // a kitty graphics answer: "\e_G" text "\e\\"
  TerminalName,   // the terminal's name and version: "\eP>|" text "\e\\"
};

struct InputEvent {
  InputKind kind = InputKind::Bytes;
  std::string bytes;        // Bytes, Key, Arrow: as typed
  std::vector<int> values;  // Attributes, ModeReport, CellSize, WindowSize (height, width)
  std::string text;         // GraphicsReply, TerminalName: between introducer and terminator
  int dx = 0, dy = 0, step = 1;
  // Mouse: button 0 to 2 (-1 for none, or for the wheel), pressed or
  // released, moved, and the position as reported (1 for the first column
  // or pixel).
  int button = -1;
  bool press = false, motion = false;
  int x = 0, y = 0;
};

class InputParser {
 public:
  using Clock = std::chrono::steady_clock;

  // The events of the bytes read; an escape sequence cut off at the end
  // waits for the next bytes.
  std::vector<InputEvent> parse(std::string_view bytes);
  // An escape sequence waits to be completed, since this time.
  bool pending() const { return !rest_.empty(); }
  Clock::time_point pending_since() const { return since_; }
  // The waiting bytes, taken as typed (a lone escape is the Escape key).
  std::vector<InputEvent> flush();

 private:
  std::string rest_;
  Clock::time_point since_{};
};

}  // namespace vxhost
