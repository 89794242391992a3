// The PostScript document as a whole: header, prolog, setup, fitting,
// appending, one-file mode, the trailer and the print command.
#include <dirent.h>
#include <sys/stat.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "postscript/ps_fixture.h"

namespace {

using vxtest::PsTest;
using vxtest::read_file;

// The stream is a temporary, so it is flushed and closed at the end of the statement and the
// driver sees the whole text on return. Binary mode keeps the newlines as they are given.
void write_file(const std::string& path, const std::string& text) {
  std::ofstream(path, std::ios::binary) << text;
}

// Gives bare names, not paths, in whatever order the directory yields them; a directory that
// cannot be opened gives an empty list.
std::vector<std::string> names_with_prefix(const std::string& dir, const std::string& prefix) {
  std::vector<std::string> found;
  if (DIR* d = ::opendir(dir.c_str())) {
    while (const dirent* e = ::readdir(d)) {
      const std::string name = e->d_name;
      if (name.starts_with(prefix)) found.push_back(name);
    }
    ::closedir(d);
  }
  return found;
}

// Everything but the creation date, which carries the time.
std::string without_date(const std::string& doc) {
  // The key itself stays and the rest of its line becomes DATE, so a test still sees where the
  // comment stands. Only the first such line is changed, and it must end in a newline, as the text
  // behind it is taken from there.
  const std::string key = "%%CreationDate: ";
  const std::size_t at = doc.find(key);
  if (at == std::string::npos) return doc;
  const std::size_t end = doc.find('\n', at);
  return doc.substr(0, at + key.size()) + "DATE" + doc.substr(end);
}

// The whole text is compared, so any change to header, setup or trailer shows here first. No
// drawing is done between frame() and finish(), which is why there is no page and the count is 0.
// The upper corner of the bounding box is one point beyond that of /Region (522 540 becomes 523
// 541), while the lower corner is the same.
TEST_F(PsTest, DefaultDocumentIsEncapsulatedWithTheFullSetup) {
  ::setenv("*()", "Ann (QA)", 1);
  ASSERT_EQ(frame(), 1);
  const std::string doc = finish();
  ::unsetenv("*()");
  EXPECT_EQ(without_date(doc),
            "%!PS-Adobe-3.0 EPSF-3.0\n"
            "%%Title: (TALVEX Graphics)\n"
            "%%Creator: TALVEX\n"
            "%%For: (Ann \\(QA\\))\n"
            "%%CreationDate: DATE\n"
            "%%BoundingBox: 90 252 523 541\n"
            "%%Pages: (atend)\n"
            "%%DocumentData: Clean7Bit\n"
            "%%DocumentNeededResources: (atend)\n"
            "%%EndComments\n"
            "%%BeginProlog\n"
            "/PVer 1 def\n"
            "%%EndProlog\n"
            "%%BeginSetup\n"
            "% fixed controlling parameters\n"
            "/Landscape false def\n"
            "/Region [90 252 522 540] def\n"
            "/bw statusdict begin /processcolors where\n"
            "{pop processcolors} {1} ifelse end 1 eq def\n"
            "/RastersPerInch 100 def\n"
            "/PointSize 14 def\n"
            "/Fonts [\n] def\n"
            "/GColors [\n] def\n"
            "/BackIdx true def\n"
            "/BackCol -1 def\n"
            "/IColors [\n] def\n"
            "/Colors GColors def\n"
            "/Bu {Pc} def\n"
            "\n% all initialization action here\n"
            "Iv I\n"
            "currentdict /Ic known {Ic} if\n"
            "currentdict /If known {If} if\n"
            "\n%%EndSetup\n\n"
            "%%Trailer\n"
            "%%Pages: 0\n"
            "%%DocumentNeededResources: font\n"
            "W\n"
            "%%EOF\n");
  // The date is the 24-character form, e.g. "Fri Dec 18 10:03:38 2026".
  const std::size_t at = doc.find("%%CreationDate: ") + 16;
  // The key with its blank is 16 characters long, so at is the first character of the date.
  EXPECT_EQ(doc.find('\n', at) - at, 24u);
  EXPECT_EQ(messages(), "Starting to make postscript file.\nGenerated postscript file \"" +
                            path("out.ps") + "\".\n");
}

// Each host table replaces its default in the setup. A colour table is stored component by
// component, so colour i of n takes elements i, n + i and 2n + i: colour 1 of the two here is 1,
// 0.25, 1.
TEST_F(PsTest, SetupCarriesTheHostsTablesAndLines) {
  vx::ps_par.fonts = {"Helvetica", "Times-Roman"};
  vx::ps_par.n_fonts = 2;
  vx::ps_par.gcolors = {0, 1, 0.5f, 0.25f, 0, 1};  // 2 colours of 3: r r g g b b
  vx::ps_par.n_gcolors = 2;
  vx::ps_par.gcolor_size = 3;
  vx::ps_par.icolors = {0.1f, 0.9f};
  vx::ps_par.n_icolors = 2;
  // With one component an entry is a grey and is written as a bare number; entries of three
  // components get brackets.
  vx::ps_par.icolor_size = 1;
  // A background given as a colour of its own turns /BackIdx to false and adds the /BColor line,
  // which the default document does not have.
  vx::ps_par.bcolor = {1, 1, 0.8f};
  vx::ps_par.bcolor_size = 3;
  // This line takes the place of the statusdict test for /bw, and the Bu line below that of the
  // default /Bu; the extra setup lines are not a replacement but follow the initialization.
  vx::ps_par.bw_lines = {"false"};
  vx::ps_par.n_bw_lines = 1;
  vx::ps_par.bu_lines = {"/Bu {Pc Pc} def"};
  vx::ps_par.n_bu_lines = 1;
  vx::ps_par.setup_lines = {"% one", "% two"};
  vx::ps_par.n_setup_lines = 2;
  vx::ps_par.point_size = 0;  // from the character height: 15 * 0.01 * 72
  ASSERT_EQ(frame(), 1);
  // The document is read while still open: the setup is already in the file once frame() returns.
  const std::string doc = text();
  EXPECT_NE(doc.find("/bw false\n def\n/RastersPerInch 100 def\n/PointSize 10.8 def\n"
                     "/Fonts [\n\t/Helvetica\n\t/Times-Roman\n] def\n"
                     "/GColors [\n\t[ 0 0.5 0 ]\n\t[ 1 0.25 1 ]\n] def\n"
                     "/BackIdx false def\n/BColor [ [ 1 1 0.8 ] ] def\n/BackCol 1 def\n"
                     "/IColors [\n\t0.1\n\t0.9\n] def\n/Colors GColors def\n/Bu {Pc Pc} def\n"),
            std::string::npos)
      << doc;
  EXPECT_NE(doc.find("currentdict /If known {If} if\n% one\n% two\n\n%%EndSetup\n\n"),
            std::string::npos);
}

// What a document of one DSC level must contain. The flag begin_prolog stands for both the
// %%BeginProlog and the %%BeginSetup line, which come and go together; setup_end is the text
// between the initialization and the trailer, and font_comment the line that lists the fonts
// there.
struct LevelCase {
  int level;
  const char* first_line;
  bool begin_prolog;
  bool proc_set_kept;
  bool resource_kept;
  const char* setup_end;
  const char* font_comment;
  bool eof;
};

TEST_F(PsTest, DscLevelsChooseHeaderPrologFiltersAndEnds) {
  const LevelCase cases[] = {
      {300, "%!PS-Adobe-3.0 EPSF-3.0\n", true, true, true, "\n%%EndSetup\n\n",
       "%%DocumentNeededResources: font\n", true},
      {210, "%!PS-Adobe-2.1 EPSF-2.0\n", true, true, false, "\n%%EndSetup\n\n",
       "%%DocumentFonts:\n", true},
      {200, "%!PS-Adobe-2.0 EPSF-2.0\n", false, false, false, "\n%%EndProlog\n\n",
       "%%DocumentFonts:\n", false},
  };
  for (const LevelCase& c : cases) {
    SCOPED_TRACE(c.level);
    // Both contexts are reset so that each level starts a document from the defaults; the level
    // and the prolog must therefore be set after this, not before the loop.
    vxtest::reset_context(vx::master);
    vxtest::reset_context(vx::pgraph);
    vx::ps_par.dsc_level = c.level;
    // One pair of each kind of structuring comment around a plain line: level 210 drops only the
    // resource pair, level 200 drops both, and level 300 keeps both.
    vx::ps_par.prolog = {"%%BeginProcSet: p", "%%BeginResource: r", "/PVer 1 def",
                         "%%EndResource", "%%EndProcSet"};
    vx::ps_par.n_prolog = 5;
    ASSERT_EQ(frame(), 1);
    const std::string doc = finish();
    EXPECT_TRUE(doc.starts_with(c.first_line));
    EXPECT_EQ(doc.find("%%BeginProlog\n") != std::string::npos, c.begin_prolog);
    EXPECT_EQ(doc.find("%%BeginSetup\n") != std::string::npos, c.begin_prolog);
    EXPECT_EQ(doc.find("\n%%BeginProcSet: p\n") != std::string::npos, c.proc_set_kept);
    EXPECT_EQ(doc.find("\n%%EndProcSet\n") != std::string::npos, c.proc_set_kept);
    EXPECT_EQ(doc.find("\n%%BeginResource: r\n") != std::string::npos, c.resource_kept);
    EXPECT_EQ(doc.find("\n%%EndResource\n") != std::string::npos, c.resource_kept);
    // Level 200 has no separate setup section, so what closes the initialization there is
    // %%EndProlog.
    EXPECT_NE(doc.find(std::string("{If} if\n") + c.setup_end + "%%Trailer\n"),
              std::string::npos);
    EXPECT_NE(doc.find(std::string("%%Pages: 0\n") + c.font_comment + "W\n"), std::string::npos);
    EXPECT_EQ(doc.ends_with("W\n%%EOF\n"), c.eof);
    // The font comment of the other level must not appear anywhere, neither in the header nor in
    // the trailer.
    EXPECT_EQ(doc.find(c.level >= 300 ? "%%DocumentFonts" : "%%DocumentNeededResources"),
              std::string::npos);
  }
}

// The version counts only when /PVer is the first thing on a prolog line after blanks and tabs. A
// comment that mentions it, or a word in front of it, leaves it unfound, and the block of
// substitutes is added.
TEST_F(PsTest, CompatibilityBlockOnlyForAPrologWithoutVersion) {
  const struct {
    const char* line;
    bool block;
  } cases[] = {{" \t/PVer 2 def", false}, {"/PVer", false}, {"% no /PVer here", true},
               {"x /PVer 1 def", true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    vxtest::reset_context(vx::master);
    vx::ps_par.prolog = {"% first", c.line};
    vx::ps_par.n_prolog = 2;
    ASSERT_EQ(frame(), 1);
    const std::string doc = finish();
    // The result of the search is also kept in the context, where 1 means that no block was
    // needed.
    EXPECT_EQ(vx::ps_par.pver_found, c.block ? 0 : 1);
    const std::size_t at = doc.find("% Did not find /PVer setting...assuming old preamble.\n"
                                    "% Do extra work to cooperate with new TALVEX driver.\n"
                                    "currentdict 150 dict copy end begin\n"
                                    "currentdict /Iv known not {/Iv {} def} if\n"
                                    "/SImage {\n");
    EXPECT_EQ(at != std::string::npos, c.block);
    if (c.block) {
      // Searching from at proves the order: these last definitions belong to the block, and the
      // initialization "Iv I" comes straight after it, so it can use what the block defines.
      EXPECT_NE(doc.find("/a {newpath moveto dup y exch x neg y closepath} bd\n"
                         "/b {a fill} bd\n/c {a stroke} bd\nIv I\n",
                         at),
                std::string::npos);
    }
  }
}

// The default box of 432 by 288 points is enlarged about its centre (306, 396) with its 3:2 shape
// kept. The new one is 608.94 - 3.06 = 605.88 points wide and 403.92 high, which at 100 rasters
// per inch and 72 points per inch makes 841.5 by 561 rasters. The point size is not scaled with
// it.
TEST_F(PsTest, MaximizedFrameStatesTheFittedBoxAndRasterSize) {
  vx::g_printer->maximize = 1;
  ASSERT_EQ(frame(), 1);
  EXPECT_NEAR(vx::ps.fig_widthPS, 605.88 * 100 / 72, 1e-2);
  EXPECT_NEAR(vx::ps.fig_heightPS, 403.92 * 100 / 72, 1e-2);
  const std::string doc = text();
  // The region's corners in whole points, rounded outwards: 3.06 and 194.04 go down to 3 and 194,
  // 608.94 and 597.96 go up to 609 and 598.
  EXPECT_NE(doc.find("%%BoundingBox: 3 194 609 598\n"), std::string::npos);
  EXPECT_NE(doc.find("/Region [3.06 194.04 608.94 597.96] def\n"), std::string::npos);
  EXPECT_NE(doc.find("/PointSize 14 def\n"), std::string::npos);
}

TEST_F(PsTest, TitleAndNamesAreEscapedStrings) {
  // Parentheses and the backslash get a backslash; bytes outside printable ASCII become three
  // octal digits, 0xc8 being 310 and 0x01 being 001. The tilde, the last printable character,
  // passes unchanged, so the file stays 7-bit.
  vx::ps_par.title = std::string("a(b)\\c\xc8\x01~");
  ASSERT_EQ(frame(), 1);
  EXPECT_NE(text().find("\n%%Title: (a\\(b\\)\\\\c\\310\\001~)\n"), std::string::npos);
  vx::ps_par.title = std::string();
}

// The region is left, bottom, right, top. The first one has its right edge before its left, the
// second has no height: equal edges are refused as well as reversed ones.
TEST_F(PsTest, IllegalRegionRefusesTheFrame) {
  vx::ps_par.region = {10, 0, 5, 100};
  EXPECT_EQ(frame(), 0);
  vx::ps_par.region = {0, 100, 10, 100};
  EXPECT_EQ(frame(), 0);
  EXPECT_EQ(messages(),
            "Illegal imageable region: 10 0 5 100\nIllegal imageable region: 0 100 10 100\n");
  struct stat st;
  // The refusal comes before the output file is created, so a bad region leaves nothing behind.
  EXPECT_NE(::stat(path("out.ps").c_str(), &st), 0);
}

// The old pages are copied as they are, the old trailer is dropped, and a new date and box go in
// right after the first line. The new box is the union of 0 0 100 100 and 90 252 523 541, hence 0
// 0 523 541; it stands ahead of the old one, which stays in the text. The old font comments leave
// the header, and their names return in the new trailer.
TEST_F(PsTest, AppendingKeepsOldPagesMergesBoxAndFonts) {
  write_file(path("out.ps"),
             "%!PS-Adobe-3.0\n"
             "%%BoundingBox: 0 0 100 100\n"
             "%%DocumentNeededResources: font Times-Roman\n"
             "%%+ font Courier\n"
             "%%EndComments\n"
             "  /PVer 1 def\n"
             "%%Page: 1 1\n"
             "old page one\n"
             "%%Page: 2 2\n"
             "old page two\n"
             "%%Trailer\n"
             "%%Pages: 2\n"
             "%%DocumentNeededResources: font Times-Roman Courier\n"
             "W\n"
             "%%EOF\n");
  vx::ps_par.append = 1;
  vx::ps_par.fonts = {"Times-Roman", "Courier", "Helvetica", "Symbol"};
  vx::ps_par.n_fonts = 4;
  // Font 3 is Helvetica, which the old file does not list. It joins the two old names in the
  // trailer, whereas Symbol, in the table but not used, does not.
  vx::bgrp(vx::bg_font) = 3;
  ASSERT_EQ(frame(), 1);
  // Still 1 after the frame: the old file was accepted and not set aside.
  EXPECT_EQ(vx::ps.append, 1);
  const float x[] = {0, 10};
  const float y[] = {0, 0};
  // The page header is written only when something is drawn, so this line is what brings page 3
  // into being.
  vx::ps_zlinsz(x, y, 2);
  const std::string doc = finish();
  EXPECT_EQ(without_date(doc),
            "%!PS-Adobe-3.0\n"
            "%%CreationDate: DATE\n"
            "%%BoundingBox: 0 0 523 541\n"
            "%%BoundingBox: 0 0 100 100\n"
            "%%EndComments\n"
            "  /PVer 1 def\n"
            "%%Page: 1 1\n"
            "old page one\n"
            "%%Page: 2 2\n"
            "old page two\n"
            "\n%%Page: 3 3\n"
            "%%PageOrientation: Portrait\n"
            // The old setup is not known: the new page defines its own.
            "%%BeginPageSetup\n/Landscape false def\n/Region [90 252 522 540] def\n"
            "/RastersPerInch 100 def\n/PointSize 14 def\n%%EndPageSetup\n"
            "A\n1 St\n0 Sw\n1 SC\n0 Sr\n79 Sp\n1 Sx\n0 1 0 1 So\n0 1 0 1 Sg\n0 Sh\n0 Sd\n"
            "%%IncludeResource: font Helvetica\n3 Sf\n"
            "B\n0 0 m\n10 x\nE\n"
            "Z\n"
            "%%Trailer\n"
            "%%Pages: 3\n"
            "%%DocumentNeededResources: font Times-Roman Courier Helvetica\n"
            "W\n"
            "%%EOF\n");
  EXPECT_NE(doc.find("%%CreationDate: [appended to file] "), std::string::npos);
  // A successful append leaves no saved copy of the old file in the directory.
  EXPECT_TRUE(names_with_prefix(dir_, "ps.old.").empty());
}

// What the last document of this session defined says nothing about an old
// document appended to: after a portrait document made here, a page
// appended with the same settings to a landscape document made elsewhere
// defines its settings again (without them it would take the old setup's
// and print in landscape).
TEST_F(PsTest, AppendingAfterADocumentOfTheSameSettingsDefinesThePageAgain) {
  // The first document goes to another file and is finished, so the settings it defined are the
  // last ones the driver has written when the append begins.
  vx::g_printer->file = path("first.ps");
  ASSERT_EQ(frame(), 1);
  const float x[] = {0, 10};
  const float y[] = {0, 0};
  vx::ps_zlinsz(x, y, 2);
  const std::string first = finish();
  ASSERT_NE(first.find("/Landscape false def\n"), std::string::npos);

  write_file(path("out.ps"),
             "%!PS-Adobe-3.0\n%%EndComments\n  /PVer 1 def\n"
             "%%BeginSetup\n/Landscape true def\n%%EndSetup\n"
             "%%Page: 1 1\nold page\n%%Trailer\n%%Pages: 1\nW\n%%EOF\n");
  vx::g_printer->file = path("out.ps");
  vx::ps_par.append = 1;
  ASSERT_EQ(frame(), 1);
  vx::ps_zlinsz(x, y, 2);
  // Only the appended page is examined; the old setup earlier in the file has a /Landscape line of
  // its own.
  const std::string page = vxtest::from_line(finish(), "%%Page: 2 2");
  EXPECT_NE(page.find("%%BeginPageSetup\n/Landscape false def\n"), std::string::npos) << page;
}

// The new figure, 90 252 523 541, lies wholly within 0 0 612 792, so the union is the old box and
// no second comment is needed.
TEST_F(PsTest, AppendingInsideTheOldBoxWritesNoNewBox) {
  write_file(path("out.ps"), "%!PS-Adobe-2.0\n%%BoundingBox: 0 0 612 792\n/PVer 1 def\n");
  vx::ps_par.append = 1;
  ASSERT_EQ(frame(), 1);
  const std::string doc = text();
  // Skips to the line after the date and compares all that follows: with nothing drawn yet, the
  // old text must be the end of the file.
  EXPECT_EQ(doc.substr(doc.find('\n', doc.find("CreationDate")) + 1),
            "%%BoundingBox: 0 0 612 792\n/PVer 1 def\n");
}

// A file that cannot be extended is not overwritten: it is moved to a name starting with ps.old.
// and a new document takes its place, so the frame still succeeds. The three texts fail at
// different checks: no first line, a first line without "%!", and no /PVer line.
TEST_F(PsTest, AppendingGivesUpAndKeepsTheOldFile) {
  const struct {
    const char* old_text;
    const char* status;
  } cases[] = {
      {"", "Trouble reading first line of file."},
      {"hello\nworld\n", "File is not a PostScript file."},
      {"%!PS-Adobe-3.0\n%%Page: 1 1\n", "File is not a recent TALVEX graphics file."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.status);
    vxtest::reset_context(vx::master);
    // Copies saved by earlier passes are removed, so that the single name expected below is the
    // one made by this pass.
    for (const std::string& old : names_with_prefix(dir_, "ps.old.")) ::unlink(path(old).c_str());
    write_file(path("out.ps"), c.old_text);
    vx::ps_par.append = 1;
    // Discards what was said before, so that the messages checked further down come from this
    // case.
    messages();
    ASSERT_EQ(frame(), 1);
    const std::vector<std::string> old = names_with_prefix(dir_, "ps.old.");
    ASSERT_EQ(old.size(), 1u);
    EXPECT_EQ(read_file(path(old[0])), c.old_text);
    const std::string doc = finish();
    // The replacement has the full header but no EPSF mark, as append mode is still asked for and
    // such a file may grow to several pages.
    EXPECT_TRUE(doc.starts_with("%!PS-Adobe-3.0\n%%Title: (TALVEX Graphics)\n")) << doc;
    EXPECT_EQ(doc.find("%%Page:"), std::string::npos);
    const std::string msgs = messages();
    EXPECT_NE(msgs.find(std::string(c.status) + "\nCould not append to '" + path("out.ps") +
                        "'\nLeft old contents in '" + old[0] + "'\n"),
              std::string::npos)
        << msgs;
  }
}

// One-file mode with the eject operation: a frame keeps the document open.
class PsOneFile : public PsTest {
 protected:
  // The base class sets up first, and the two switches are put on top of its result. A test that
  // wants its document ended must clear eject_op before finish().
  void SetUp() override {
    PsTest::SetUp();
    vx::g_printer->onefile = 1;
    vx::g_printer->eject_op = 1;
  }
  // One frame with a line, wrapped up.
  void line_frame() {
    // A failed assertion here leaves only this helper, not the test that called it.
    ASSERT_EQ(frame(), 1);
    vx::ps_zlinsz(x_, y_, 2);
    vx::ps_zflshz();
    vx::ps_zwrapz();
  }
  const float x_[2] = {0, 10};
  const float y_[2] = {0, 0};
};

TEST_F(PsOneFile, OneFileModeWithEjectKeepsTheDocumentOpen) {
  line_frame();
  std::string doc = text();
  // A file meant to hold several pages does not claim to be encapsulated, so the EPSF mark is
  // missing from its first line.
  EXPECT_TRUE(doc.starts_with("%!PS-Adobe-3.0\n"));
  EXPECT_TRUE(doc.ends_with("B\n0 0 m\n10 x\nE\nZ\n")) << doc;
  EXPECT_EQ(doc.find("%%Trailer"), std::string::npos);

  ASSERT_EQ(frame(), 1);
  vx::ps_zlinsz(x_, y_, 2);
  // Without the eject operation the coming wrap-up ends the document, and the trailer counts both
  // pages.
  vx::g_printer->eject_op = 0;
  doc = finish();
  // The settings are those of page 1, so the page goes straight from its orientation to the
  // drawing, without a page setup.
  EXPECT_NE(doc.find("\n%%Page: 2 2\n%%PageOrientation: Portrait\nA\n"), std::string::npos);
  EXPECT_TRUE(doc.ends_with("Z\n%%Trailer\n%%Pages: 2\n%%DocumentNeededResources: font\n"
                            "W\n%%EOF\n"));
  // Two frames, but one document and so one message, given when the file is ended.
  EXPECT_EQ(messages(), "Generated postscript file \"" + path("out.ps") + "\".\n");
}

TEST_F(PsOneFile, APageOfAnotherPrintgraphDefinesItsOwnSettings) {
  line_frame();
  // The next printgraph into the open document: another resolution and
  // orientation, so another figure box and point size.
  vx::g_printer->rasters = 300;
  // Turning the page exchanges the sides of the figure: the region becomes 162 180 450 612, that
  // is 288 wide and 432 high, where the portrait one is 432 by 288.
  vx::g_printer->landscape = 1;
  line_frame();
  // And one more with those same settings: nothing to define again.
  ASSERT_EQ(frame(), 1);
  vx::ps_zlinsz(x_, y_, 2);
  vx::g_printer->eject_op = 0;
  const std::string doc = finish();
  EXPECT_NE(doc.find("\n%%Page: 2 2\n%%PageOrientation: Landscape\n%%BeginPageSetup\n"
                     "/Landscape true def\n/Region [162 180 450 612] def\n/RastersPerInch 300 def\n"
                     "/PointSize 14 def\n%%EndPageSetup\nA\n"),
            std::string::npos)
      << doc;
  EXPECT_NE(doc.find("\n%%Page: 3 3\n%%PageOrientation: Landscape\nA\n"), std::string::npos);
  // The first and the last match are the same one, so page 3 has defined nothing again.
  EXPECT_EQ(doc.find("%%BeginPageSetup"), doc.rfind("%%BeginPageSetup"));
}


// A document kept open for the next frame is ended at the frame whose
// writes failed: the failure is reported then, not at a close that may
// never come, and the next frame starts a new document.
TEST_F(PsOneFile, OneFileDocumentThatCannotBeWrittenEndsWithTheFailure) {
  // This device can be opened, but writes to it fail for want of space, so the error arises only
  // when buffered output is flushed.
  vx::g_printer->file = "/dev/full";
  vx::g_printer->postscript_command = "true";
  vx::g_printer->print = 1;
  line_frame();
  // The comparison is exact: neither a file reported as generated nor a print command may follow
  // the failure, although printing is asked for.
  EXPECT_EQ(messages(), "Error writing '/dev/full': No space left on device\n");
  // eject_op is still 1 and would normally keep the document open; the failure overrides it.
  EXPECT_EQ(vx::pgraph.started, 0);
  EXPECT_FALSE(vx::pgraph.stream.is_open());
}
// A name is added as long as the line is shorter than 70 columns, so a line may run past that. At
// level 300 the comment with three names has 31 + 3 * 12 = 67 columns, so a fourth still goes on
// it, making 79, and the fifth starts a "%%+" line. At level 200 the shorter comment has 16 + 4 *
// 12 = 64 and takes a fifth.
TEST_F(PsTest, TrailerFontListWrapsAtSeventyColumns) {
  const struct {
    int level;
    const char* list;
  } cases[] = {
      {300,
       "%%DocumentNeededResources: font Font-Name-1 Font-Name-2 Font-Name-3 Font-Name-4\n"
       "%%+ font Font-Name-5 Font-Name-6 Font-Name-7 Font-Name-8 Font-Name-9\nW\n"},
      {200,
       "%%DocumentFonts: Font-Name-1 Font-Name-2 Font-Name-3 Font-Name-4 Font-Name-5\n"
       "%%+ Font-Name-6 Font-Name-7 Font-Name-8 Font-Name-9\nW\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.level);
    vxtest::reset_context(vx::master);
    vx::ps_par.dsc_level = c.level;
    vx::ps_par.fonts.clear();
    for (int i = 1; i <= 10; ++i) vx::ps_par.fonts.push_back("Font-Name-" + std::to_string(i));
    vx::ps_par.n_fonts = 10;
    vx::ps_par.font_used.clear();
    ASSERT_EQ(frame(), 1);
    // The marks are set after frame(), which gives the cleared vector its entries again. The tenth
    // font stays unmarked and must not be listed.
    for (int i = 0; i < 9; ++i) vx::ps_par.font_used[static_cast<std::size_t>(i)] = 1;
    const std::string doc = finish();
    EXPECT_NE(doc.find(c.list), std::string::npos) << doc;
    // Writing the trailer clears the marks, so the next document does not inherit these fonts.
    for (char used : vx::ps_par.font_used) EXPECT_EQ(used, 0);
  }
}

// Only the first call writes the page header and all the values; the later ones write just the
// font, the one value changed in between. Values map to fonts cyclically: 2 gives int(1.5) mod 2 =
// 1, Courier again, and 1 gives int(0.5) = 0, Helvetica. The Sf line carries the value as set, not
// the reduced index.
TEST_F(PsTest, PageStartDeclaresEachFontOncePerPage) {
  vx::ps_par.fonts = {"Helvetica", "Courier"};
  vx::ps_par.n_fonts = 2;
  vx::bgrp(vx::bg_font) = 4;  // int(3.5) mod 2: the second font
  ASSERT_EQ(frame(), 1);
  mark();
  vx::ps_begin_page();
  vx::bgrp(vx::bg_font) = 2;  // the same font again: declared already
  vx::ps_begin_page();
  vx::bgrp(vx::bg_font) = 1;
  vx::ps_begin_page();
  vx::bgrp(vx::bg_font) = -3;  // no font: only the value line
  vx::ps_begin_page();
  EXPECT_EQ(since_mark(),
            "\n%%Page: 1 1\n%%PageOrientation: Portrait\n"
            "A\n1 St\n0 Sw\n1 SC\n0 Sr\n79 Sp\n1 Sx\n0 1 0 1 So\n0 1 0 1 Sg\n0 Sh\n0 Sd\n"
            "%%IncludeResource: font Courier\n4 Sf\n"
            "2 Sf\n%%IncludeResource: font Helvetica\n1 Sf\n-3 Sf\n");
  // A declared font is also marked as used, which is what puts it into the trailer's list.
  EXPECT_EQ(vx::ps_par.font_used[1], 1);
  EXPECT_EQ(vx::ps_par.font_used[0], 1);
}

TEST_F(PsTest, PrintCommandGetsTheFileNameAsOneQuotedWord) {
  // The quote would end a quoted word and the semicolon would end the command, so the name arrives
  // whole only if both are protected. Each quote is written as '\'' in the command line.
  const std::string name = path("it's a;plot.ps");
  vx::g_printer->file = name;
  // The command writes its first argument; a broken quote would split it.
  vx::g_printer->postscript_command =
      "sh -c 'printf %s \"$0\" > seen.tmp && mv seen.tmp seen.txt'";
  vx::g_printer->print = 1;
  ASSERT_EQ(frame(), 1);
  finish();
  std::string seen;
  // The command runs in the background, so its result is awaited for up to 500 * 10 ms, five
  // seconds. It renames a finished file into place, so a partly written name is not read here.
  for (int i = 0; i < 500 && seen.empty(); ++i) {
    seen = read_file(path("seen.txt"));
    if (seen.empty()) ::usleep(10000);
  }
  EXPECT_EQ(seen, name);
  EXPECT_NE(messages().find("Finished postscript file, executing command \"sh -c 'printf %s "
                            "\"$0\" > seen.tmp && mv seen.tmp seen.txt' '" +
                            dir_ + "/it'\\''s a;plot.ps' &\".\n"),
            std::string::npos);
}

TEST_F(PsTest, UnopenableFileFallsBackToTmp) {
  vx::g_printer->file = dir_ + "/missing/out.ps";
  ASSERT_EQ(frame(), 1);
  // The name is taken while the document is open and removed after finish(), because the file lies
  // outside the scratch directory.
  const std::string tmp_name = vx::ps_context().file_name;
  EXPECT_TRUE(tmp_name.starts_with("/tmp/ps.out.")) << tmp_name;
  const std::string doc = finish();
  ::unlink(tmp_name.c_str());
  EXPECT_TRUE(doc.starts_with("%!PS-Adobe-3.0 EPSF-3.0\n"));
  EXPECT_NE(messages().find("cannot open file '" + dir_ +
                            "/missing/out.ps' in current directory\nwill try to open file in "
                            "/tmp.\n"),
            std::string::npos);
}

}  // namespace

namespace {

TEST_F(PsTest, GeneratedNamesAreCreatedExclusivelyNeverThroughALink) {
  // With no file name from the printer settings, the name comes from the outfile pattern, whose
  // two # signs become a two-digit number: 01 for the first document.
  vx::g_printer->file.clear();
  vx::ps_par.outfile = path("plot##.ps");
  ASSERT_EQ(frame(), 1);
  EXPECT_EQ(vx::ps_context().file_name, path("plot01.ps"));
  finish();
  // A dangling link where the next number would go: the driver must not
  // create the link's target, whichever name it takes instead.
  ASSERT_EQ(::symlink(path("target.ps").c_str(), path("plot02.ps").c_str()), 0);
  ASSERT_EQ(frame(), 1);
  const std::string second = vx::ps_context().file_name;
  finish();
  if (second.starts_with("/tmp/")) ::unlink(second.c_str());
  EXPECT_NE(second, path("plot02.ps"));
  struct stat st;
  // stat follows the link and must fail, as the target was not created; lstat looks at the link
  // itself, which must still be there, neither replaced nor removed.
  EXPECT_NE(::stat(path("target.ps").c_str(), &st), 0);
  EXPECT_EQ(::lstat(path("plot02.ps").c_str(), &st), 0);
  EXPECT_TRUE(S_ISLNK(st.st_mode));
  EXPECT_EQ(vx::ps_par.outfile_seq, 0);
}

}  // namespace

namespace {

TEST_F(PsTest, FailingPrintCommandIsReported) {
  vx::g_printer->postscript_command = "if";  // a shell syntax error
  ASSERT_EQ(frame(), 1);
  finish();
  const std::string msgs = messages();
  // The shell finds the syntax error while parsing, before it puts anything into the background,
  // so the status is known at once. A command that starts and fails later would not be noticed
  // this way.
  EXPECT_NE(msgs.find("Possible error in executing that commmand (status="), std::string::npos)
      << msgs;
  // Both flags are zero if their sum is, provided neither goes negative: the failed command must
  // not leave a document open, and the next page is still to be begun.
  EXPECT_EQ(vx::master.started + vx::pgraph.started, 0);
  EXPECT_EQ(vx::pgraph.page_pending, 1);
}

}  // namespace
