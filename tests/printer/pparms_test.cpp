/*
 * Checks the string of thirteen words that sets the printer parameters, the single slot that saves
 * and restores them, and the printed report of the settings in effect. All of these work on the
 * global g_printer, which the fixture resets before each test. Most tests fill its fields with
 * known values, apply a string and then compare the fields, so that one changed by mistake shows
 * as well. The reports also draw on the environment and on the host settings in ps_par.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "printer/params.h"
#include "printer/printer.h"
#include "printer_fixture.h"

namespace vx {
namespace {

using PparmsTest = printer_test::PrinterTest;

// Compares field by field so that a failure names the field that differs. A field added to the
// parameters goes unchecked until it gets a line here.
void expect_same(const CurrentPrinterParameters& a, const CurrentPrinterParameters& b) {
  EXPECT_EQ(a.method, b.method);
  EXPECT_EQ(a.postscript_command, b.postscript_command);
  EXPECT_EQ(a.laserjet_command, b.laserjet_command);
  EXPECT_EQ(a.file, b.file);
  EXPECT_EQ(a.tempfile, b.tempfile);
  EXPECT_EQ(a.landscape, b.landscape);
  EXPECT_EQ(a.onefile, b.onefile);
  EXPECT_EQ(a.print, b.print);
  EXPECT_EQ(a.maximize, b.maximize);
  EXPECT_EQ(a.rasters, b.rasters);
  EXPECT_EQ(a.papersize, b.papersize);
  EXPECT_EQ(a.papername, b.papername);
  EXPECT_EQ(a.width, b.width);
  EXPECT_EQ(a.height, b.height);
  EXPECT_EQ(a.do_printgraph, b.do_printgraph);
  EXPECT_EQ(a.font, b.font);
  EXPECT_EQ(a.eject_op, b.eject_op);
}

// Settings that every field of a test string would overwrite.
void set_everything() {
  CurrentPrinterParameters& p = *g_printer;
  p.landscape = 0;
  p.onefile = 1;
  p.print = 1;
  p.rasters = 150;
  p.maximize = 1;
  p.width = 2.0f;
  p.height = 3.0f;
  p.papersize = 3;
  p.papername = "legal";
  p.method = "postscript";
  p.laserjet_command = "lj-before";
  p.postscript_command = "ps-before";
  p.file = "before.ps";
  p.tempfile = "beforeXXXXXX";
}

// The words in order: landscape, onefile, print, rasters, maximize, a sixth that changes no field
// compared here, width and height in thousandths (8500 is 8.5), method, command, file, tempfile
// and paper. A flag of -1, a size of 0 and an empty quoted word leave their fields alone.
constexpr const char* kExample = "1 -1 0 300 -1 0 8500 0 laserjet '' out.lj \"\" A4";

TEST_F(PparmsTest, ThirteenWordsSetTheirFields) {
  set_everything();
  CurrentPrinterParameters expected = *g_printer;
  expected.landscape = 1;
  expected.print = 0;
  expected.rasters = 300;
  expected.width = 8.5f;
  expected.method = "laserjet";
  expected.file = "out.lj";
  expected.papersize = 26;
  expected.papername = "A4";
  EXPECT_EQ(pparms(kExample), 1);
  expect_same(*g_printer, expected);
}

TEST_F(PparmsTest, FewerThanThirteenWordsChangeNothing) {
  set_everything();
  const CurrentPrinterParameters before = *g_printer;
  // These are the first twelve words of kExample, each good by itself, so the unchanged fields
  // show that nothing is applied from a string that is too short.
  EXPECT_EQ(pparms("1 -1 0 300 -1 0 8500 0 laserjet '' out.lj \"\""), 0);
  expect_same(*g_printer, before);
  EXPECT_EQ(pparms(""), 0);
  EXPECT_EQ(pparms("   "), 0);
  EXPECT_EQ(pparms(nullptr), 0);
  expect_same(*g_printer, before);
}

TEST_F(PparmsTest, QuotedWords) {
  // Quoted words hold white space or nothing, and the next word may follow
  // the closing mark directly; words after the thirteenth are ignored.
  EXPECT_EQ(pparms("0 1 1 75 1 x 2000 3000 \"post\"'lp -d \"a b\"'\tout.ps 'pg XXXXXX'"
                   "  a4 extra 'words'"),
            1);
  const CurrentPrinterParameters& p = *g_printer;
  EXPECT_EQ(p.landscape, 0);
  EXPECT_EQ(p.onefile, 1);
  EXPECT_EQ(p.print, 1);
  EXPECT_EQ(p.rasters, 75);
  EXPECT_EQ(p.maximize, 1);
  EXPECT_EQ(p.width, 2.0f);
  EXPECT_EQ(p.height, 3.0f);
  // The closing mark of "post" ends the ninth word and the next mark opens the tenth; the leading
  // letters are enough to select postscript.
  EXPECT_EQ(p.method, "postscript");
  // The one command word fills both command fields, whichever method is chosen. Double marks
  // inside single ones are kept as text.
  EXPECT_EQ(p.laserjet_command, "lp -d \"a b\"");
  EXPECT_EQ(p.postscript_command, "lp -d \"a b\"");
  EXPECT_EQ(p.file, "out.ps");
  EXPECT_EQ(p.tempfile, "pg XXXXXX");
  // The name stays as typed, while the lookup of its code ignores case.
  EXPECT_EQ(p.papername, "a4");
  EXPECT_EQ(p.papersize, 26);

  // An unclosed mark runs to the end of the text.
  *g_printer = CurrentPrinterParameters{};
  EXPECT_EQ(pparms("-1 -1 -1 -1 -1 0 0 0 '' '' '' '' 'A 4"), 1);
  EXPECT_EQ(g_printer->papername, "A 4");
  // Here the unclosed word is only the twelfth, so the string is too short and is refused.
  EXPECT_EQ(pparms("-1 -1 -1 -1 -1 0 0 0 '' '' '' 'x"), 0);
}

TEST_F(PparmsTest, UnsetWordsKeepTheFields) {
  set_everything();
  const CurrentPrinterParameters before = *g_printer;
  // A negative height such as -5 counts as unset, just as 0 does.
  EXPECT_EQ(pparms("-1 -1 -1 -1 -1 0 0 -5 '' '' '' '' ''"), 1);
  expect_same(*g_printer, before);
  // An unknown paper name is kept as written; the code stays.
  EXPECT_EQ(pparms("-1 -1 -1 -1 -1 0 0 0 '' '' '' '' tabloid"), 1);
  EXPECT_EQ(g_printer->papername, "tabloid");
  // The 3 comes from set_everything, so after an unknown name the code still belongs to the
  // earlier paper, legal.
  EXPECT_EQ(g_printer->papersize, 3);
}

TEST_F(PparmsTest, MethodWords) {
  struct Case {
    const char* word;
    const char* stored;
  };
  // The leading letters select a known method and its full name is stored, even when the rest
  // differs, as in sun_whatever. Matching heeds case, so LaserJet is not recognised; unrecognised
  // words are stored whole.
  const Case cases[] = {
      {"lase", "laserjet"},
      {"sun_whatever", "sun_rasterfile"},
      {"ghostview", "ghostview"},
      {"LaserJet", "LaserJet"},
      {"abcdefghijklmnopqrstuvwxyz0123456789", "abcdefghijklmnopqrstuvwxyz0123456789"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.word);
    *g_printer = CurrentPrinterParameters{};
    const std::string options = std::string("-1 -1 -1 -1 -1 0 0 0 ") + c.word + " '' '' '' ''";
    EXPECT_EQ(pparms(options.c_str()), 1);
    EXPECT_EQ(g_printer->method, c.stored);
  }
}

TEST_F(PparmsTest, LongWordsAreKeptWhole) {
  const std::string command(200, 'c');
  const std::string file(130, 'f');
  const std::string paper(40, 'p');
  const std::string options =
      "-1 -1 -1 -1 -1 0 0 0 '' " + command + " " + file + " " + file + " " + paper;
  EXPECT_EQ(pparms(options.c_str()), 1);
  EXPECT_EQ(g_printer->laserjet_command, command);
  EXPECT_EQ(g_printer->postscript_command, command);
  EXPECT_EQ(g_printer->file, file);
  EXPECT_EQ(g_printer->tempfile, file);
  EXPECT_EQ(g_printer->papername, paper);
}

TEST_F(PparmsTest, SaveAndRestoreOneSlot) {
  set_everything();
  const CurrentPrinterParameters first = *g_printer;
  save_pparms();
  ASSERT_EQ(pparms(kExample), 1);
  // No word of the string sets the font, so changing it by hand shows that the restore covers more
  // than the fields pparms writes.
  g_printer->font = 4;
  restore_pparms();
  expect_same(*g_printer, first);

  // Saves do not nest: the second save replaces the first.
  save_pparms();
  g_printer->file = "second.ps";
  const CurrentPrinterParameters second = *g_printer;
  // The slot now holds second.ps, and the state saved just before can no longer be reached.
  save_pparms();
  g_printer->file = "third.ps";
  restore_pparms();
  expect_same(*g_printer, second);

  // With the slot released, a restore has nothing to put back.
  g_printer->file = "fourth.ps";
  restore_pparms();
  EXPECT_EQ(g_printer->file, "fourth.ps");
}

TEST_F(PparmsTest, ReportOfTheEffectiveSettings) {
  ASSERT_EQ(pparms(kExample), 1);
  g_printer->font = 2;
  g_printer->eject_op = 1;
  // The command word in kExample is empty, so the report has to find the laserjet command
  // elsewhere, here in the environment. env_ puts the old value back when the test ends.
  env_.set("VX_LASERJET_PRINT_COMMAND", "lp -d lj");
  printer_test::StderrCapture err;
  print_pparms();
  EXPECT_EQ(err.text(),
            "method = laserjet file = out.lj tempfile = \n"
            "laserjet command = lp -d lj\n"
            "postscript command = \n"
            "horizontal = 1 onefile = -1 print = 0\n"
            "rasters = 300 papersize = A4 maximize = -1 font = 2\n"
            "eject_op = 1 do_printgraph = 1\n"
            "papername = A4\n"
            "width = 8.5; height = -1\n"
            "\n");
}

TEST_F(PparmsTest, ReportResolvesFromTheHostSettings) {
  // No method is set, so the report settles on postscript and takes the command, the tempfile and
  // onefile from these host settings. The laserjet command does not follow them and shows its own
  // default.
  ps_par.command = "lp -d host";
  ps_par.outfile = "graph###.ps";
  ps_par.onefile = 1;
  printer_test::StderrCapture err;
  print_pparms();
  EXPECT_EQ(err.text(),
            "method = postscript file =  tempfile = graph###.ps\n"
            "laserjet command = lpr -h -r\n"
            "postscript command = lp -d host\n"
            "horizontal = 0 onefile = 1 print = -1\n"
            "rasters = 300 papersize =  maximize = -1 font = -1\n"
            "eject_op = 0 do_printgraph = 1\n"
            "papername = \n"
            "width = -1; height = -1\n"
            "\n");
}

}  // namespace
}  // namespace vx
