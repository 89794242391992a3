/*
 * Feeds terminal input to InputParser and checks the events that come out. The parser keeps an
 * unfinished sequence between parse calls, pending tells that bytes are held, and flush gives them
 * up as typed input. The tests cover sequences cut across calls, a lone escape, sequences that
 * never end, and string answers next to keys that only start like them.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/cli/term_input.h"

namespace {

using vxhost::InputEvent;
using vxhost::InputKind;
using vxhost::InputParser;

// The same parser must take every piece, since the start of a cut sequence lives in it. Nothing is
// flushed here, so bytes still held at the end yield no event.
std::vector<InputEvent> parse_in_pieces(InputParser& p, const std::vector<std::string>& pieces) {
  std::vector<InputEvent> all;
  for (const auto& piece : pieces)
    for (auto& e : p.parse(piece)) all.push_back(std::move(e));
  return all;
}

TEST(TermInput, AnswersKeysAndMouseReports) {
  InputParser p;
  // Answers and keys arrive cut anywhere.
  const auto events = parse_in_pieces(
      p, {"ab\x1b[?6", "3;1;4c\x1b[?1016;2$y\x1b", "[6;20;10t\x1b", "[1;5D\x1bOA\x1b[<0;41;11", "M\x1b[<35;2;3m\x1b[15~x"});
  ASSERT_EQ(events.size(), 10u);
  EXPECT_EQ(events[0].kind, InputKind::Bytes);
  EXPECT_EQ(events[0].bytes, "ab");
  EXPECT_EQ(events[1].kind, InputKind::Attributes);
  // The first number was cut between pieces: 6 ended one and 3 began the next, and they must join
  // as 63.
  EXPECT_EQ(events[1].values, (std::vector<int>{63, 1, 4}));
  EXPECT_EQ(events[2].kind, InputKind::ModeReport);
  EXPECT_EQ(events[2].values, (std::vector<int>{1016, 2}));
  EXPECT_EQ(events[3].kind, InputKind::CellSize);
  EXPECT_EQ(events[3].values, (std::vector<int>{20, 10}));
  EXPECT_EQ(events[4].kind, InputKind::Arrow);  // Ctrl-Left: ten to the left
  EXPECT_EQ(events[4].dx, -1);
  EXPECT_EQ(events[4].step, 10);
  // An arrow also carries the exact bytes typed, besides its direction and step.
  EXPECT_EQ(events[4].bytes, "\x1b[1;5D");
  EXPECT_EQ(events[5].kind, InputKind::Arrow);  // application cursor Up
  EXPECT_EQ(events[5].dy, -1);
  EXPECT_EQ(events[5].step, 1);
  EXPECT_EQ(events[6].kind, InputKind::Mouse);
  EXPECT_TRUE(events[6].press);
  EXPECT_FALSE(events[6].motion);
  EXPECT_EQ(events[6].button, 0);
  // Coordinates stay as reported, counted from 1, with no shift to a zero-based pixel or cell.
  EXPECT_EQ(events[6].x, 41);
  EXPECT_EQ(events[6].y, 11);
  EXPECT_EQ(events[7].kind, InputKind::Mouse);  // motion with no button, a release
  EXPECT_TRUE(events[7].motion);
  EXPECT_FALSE(events[7].press);
  // Code 35 is 32 for motion plus 3 for no button, which becomes -1; the final m instead of M
  // makes press false.
  EXPECT_EQ(events[7].button, -1);
  EXPECT_EQ(events[8].kind, InputKind::Key);
  EXPECT_EQ(events[8].bytes, "\x1b[15~");
  EXPECT_EQ(events[9].kind, InputKind::Bytes);
  EXPECT_EQ(events[9].bytes, "x");
  EXPECT_FALSE(p.pending());
}

TEST(TermInput, LoneEscapeWaitsThenIsTheEscapeKey) {
  InputParser p;
  EXPECT_EQ(p.parse("q").at(0).bytes, "q");
  EXPECT_TRUE(p.parse("\x1b").empty());
  EXPECT_TRUE(p.pending());
  const auto flushed = p.flush();
  ASSERT_EQ(flushed.size(), 1u);
  EXPECT_EQ(flushed[0].kind, InputKind::Bytes);
  EXPECT_EQ(flushed[0].bytes, "\x1b");
  EXPECT_FALSE(p.pending());
  // A control sequence that never ends is taken as typed, not held forever.
  const auto run_on = p.parse("\x1b[" + std::string(100, '1'));
  ASSERT_FALSE(run_on.empty());
  EXPECT_EQ(run_on[0].kind, InputKind::Bytes);
}

// The kitty graphics answer and the name-and-version answer are strings
// ended by "\e\\"; what only looks like their start is a typed key.
TEST(TermInput, StringAnswers) {
  // For a Key case only bytes is compared, for the other kinds only text; rest is checked for
  // both.
  struct Case {
    const char* what;
    std::vector<std::string> pieces;
    InputKind kind;
    std::string text;   // GraphicsReply, TerminalName
    std::string bytes;  // otherwise: the first event's bytes
    std::string rest;   // the bytes of the events after the first
  };
  const Case cases[] = {
      {"kitty answer, cut twice", {"\x1b_Gi=31", ";OK\x1b", "\\x"}, InputKind::GraphicsReply, "i=31;OK", "", "x"},
      {"name and version", {"\x1bP>|iTerm2 3.5.0\x1b\\"}, InputKind::TerminalName, "iTerm2 3.5.0", "", ""},
      {"other device control string", {"\x1bP1$r0m\x1b\\"}, InputKind::Key, "", "\x1bP1$r0m\x1b\\", ""},
      {"Alt-P then an arrow", {"\x1bPab\x1b[A"}, InputKind::Key, "", "\x1bP", "ab\x1b[A"},
      {"no end within the longest answer", {"\x1b_G" + std::string(600, 'a')}, InputKind::Key, "", "\x1b_",
       "G" + std::string(600, 'a')},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    InputParser p;
    auto events = parse_in_pieces(p, c.pieces);
    // Flushing brings out whatever an unfinished string still holds, so the events account for the
    // whole input.
    for (auto& e : p.flush()) events.push_back(std::move(e));
    ASSERT_FALSE(events.empty());
    EXPECT_EQ(events[0].kind, c.kind);
    if (c.kind == InputKind::Key) {
      EXPECT_EQ(events[0].bytes, c.bytes);
    } else {
      EXPECT_EQ(events[0].text, c.text);
    }
    std::string rest;
    // Joining the later events makes the check independent of how they are divided: after Alt-P,
    // the letters ab and the arrow together must give back the remaining input.
    for (std::size_t k = 1; k < events.size(); ++k) rest += events[k].bytes;
    EXPECT_EQ(rest, c.rest);
    EXPECT_FALSE(p.pending());
  }
}

}  // namespace
