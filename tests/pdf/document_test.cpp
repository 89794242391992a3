// The PDF document as a whole, through the real driver: appended pages go
// after the old bytes by an incremental update, a file that cannot be
// extended is refused and kept byte for byte, one-file documents hold every
// page, generated names follow the host's template, and a full disk is
// reported, never announced as made.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/mount.h>
#include <unistd.h>

#include <sys/wait.h>

#include <array>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "core/bgrp.h"
#include "pdf/device.h"
#include "pdf/pdf_fixture.h"
#include "postscript/ps_fixture.h"
#include "support/page_compare.h"
#include "support/small_disk.h"

namespace {

namespace fs = std::filesystem;
using vxhost::Driver;
using vxtest::count_of;
using vxtest::messages_of;
using vxtest::read_file;

using Reals = std::vector<float>;

const std::string kToPlot = vxtest::printgraph_options("pdf", "plot.pdf");

void write_file(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

bool have_qpdf() { return std::system("command -v qpdf >/dev/null 2>&1") == 0; }

// One printgraph of a page of its own (a line whose height tells the pages
// apart) into plot.pdf; the messages it gave.
std::string print_page(Driver& d, float height) {
  EXPECT_EQ(d.lines(Reals{0.1f, 0.9f}, Reals{height, height}).reply, 'L');
  EXPECT_EQ(d.printgraph(kToPlot), 's');
  EXPECT_EQ(d.sync(), 'W');
  return messages_of(d);
}

TEST(PdfAppend, EachPrintgraphAddsAPageAfterTheOldBytes) {
  if (!have_qpdf()) GTEST_SKIP() << "qpdf is not installed";
  const std::string dir = vxtest::scratch_dir();
  const std::string file = dir + "/plot.pdf";
  std::string error;
  std::string before;
  for (int round = 1; round <= 3; ++round) {
    SCOPED_TRACE("printgraph " + std::to_string(round));
    // A driver of its own each time: the old file is read from the disk.
    auto d = vxtest::start_driver(dir, error);
    ASSERT_NE(d, nullptr) << error;
    ASSERT_EQ(vxtest::set_append(*d, true), 'z');
    const std::string said = print_page(*d, 0.2f * static_cast<float>(round));
    EXPECT_EQ(count_of(said, "Generated PDF file \"plot.pdf\".\n"), 1u) << said;
    const std::string now = read_file(file);
    EXPECT_TRUE(now.starts_with(before)) << "the earlier file is not a prefix of the new one";
    EXPECT_GT(now.size(), before.size());
    std::string log;
    EXPECT_TRUE(vxtest::qpdf_check(file, log)) << log;
    EXPECT_EQ(vxtest::pdf_page_count(file), round);
    before = now;
  }
  // The first page is drawn as it was before anything was appended, and the
  // last is a page of its own.
  if (vxtest::have_renderer(vxtest::Renderer::Poppler)) {
    const std::string single = dir + "/single.pdf";
    auto d = vxtest::start_driver(dir, error);
    ASSERT_NE(d, nullptr) << error;
    EXPECT_EQ(d->lines(Reals{0.1f, 0.9f}, Reals{0.2f, 0.2f}).reply, 'L');
    ASSERT_EQ(d->printgraph(vxtest::printgraph_options("pdf", "single.pdf")), 's');
    ASSERT_EQ(d->sync(), 'W');
    const auto first = vxtest::render(vxtest::Renderer::Poppler, file, dir, 1);
    const auto alone = vxtest::render(vxtest::Renderer::Poppler, single, dir, 1);
    const auto last = vxtest::render(vxtest::Renderer::Poppler, file, dir, 3);
    ASSERT_TRUE(first.ok() && alone.ok() && last.ok()) << first.error << alone.error << last.error;
    EXPECT_GT(alone.count(), 100);
    EXPECT_TRUE(vxtest::compare_lit(first, alone, {.radius = 0}).same());
    EXPECT_FALSE(vxtest::compare_lit(last, alone).same());
  }
  fs::remove_all(dir);
}

// A copy of a good one-page document, in the forms the refusal is for.
std::string one_page_document(const std::string& dir) {
  std::string error;
  auto d = vxtest::start_driver(dir, error);
  EXPECT_NE(d, nullptr) << error;
  if (d == nullptr) return {};
  print_page(*d, 0.5f);
  return read_file(dir + "/plot.pdf");
}

TEST(PdfAppend, AFileThatCannotBeExtendedIsRefusedAndKeptByteForByte) {
  if (!have_qpdf()) GTEST_SKIP() << "qpdf is not installed";
  const std::string base = vxtest::scratch_dir();
  const std::string good = one_page_document(base);
  ASSERT_FALSE(good.empty());
  // The same document as another producer might write it: cross-references
  // in a compressed stream, objects inside object streams.
  ASSERT_EQ(std::system(("qpdf --object-streams=generate '" + base + "/plot.pdf' '" + base +
                         "/streams.pdf'")
                            .c_str()),
            0);
  const std::string streams = read_file(base + "/streams.pdf");
  const std::size_t xref = good.rfind("startxref");
  ASSERT_NE(xref, std::string::npos);
  struct Case {
    const char* name;
    std::string bytes;
    const char* why;
  };
  const Case cases[] = {
      {"not a PDF", "%!PS-Adobe-3.0\nnot this one\n", "it is not a PDF file"},
      {"empty", "", "it is not a PDF file"},
      {"cut off in its pages", good.substr(0, good.size() / 2), "it is cut off"},
      {"cut off in its trailer", good.substr(0, xref + 12), "it is cut off"},
      {"cross-reference stream", streams, "its structure is not one this program can extend"},
      {"offset pointing nowhere",
       good.substr(0, xref) + "startxref\n99999999\n%%EOF\n",
       "its structure is not one this program can extend"},
      {"a broken table entry",
       [&] {
         std::string b = good;
         b[b.find("0000000000 65535 f") + 11] = 'x';
         return b;
       }(),
       "its structure is not one this program can extend"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string dir = vxtest::scratch_dir();
    write_file(dir + "/plot.pdf", c.bytes);
    std::string error;
    auto d = vxtest::start_driver(dir, error);
    ASSERT_NE(d, nullptr) << error;
    ASSERT_EQ(vxtest::set_append(*d, true), 'z');
    const std::string said = print_page(*d, 0.3f);
    EXPECT_NE(said.find(std::string("Cannot append to 'plot.pdf': ") + c.why), std::string::npos)
        << said;
    EXPECT_EQ(said.find("Generated"), std::string::npos) << said;
    EXPECT_EQ(read_file(dir + "/plot.pdf"), c.bytes);
    EXPECT_EQ(vxtest::entries(dir), std::set<std::string>{"plot.pdf"});
    fs::remove_all(dir);
  }
  fs::remove_all(base);
}

using vxtest::SmallDisk;

// An append that the full disk stops: reported once, not announced, and
// the old document keeps every byte.
TEST(PdfAppend, AFullDiskLeavesTheOldDocumentAsItWas) {
  SmallDisk disk("256k");
  if (!disk.mounted()) GTEST_SKIP() << "needs root to mount a small tmpfs";
  std::string error;
  auto d = vxtest::start_driver(disk.dir(), error);
  ASSERT_NE(d, nullptr) << error;
  ASSERT_EQ(vxtest::set_append(*d, true), 'z');
  ASSERT_NE(print_page(*d, 0.2f).find("Generated PDF file"), std::string::npos);
  const std::string old = read_file(disk.dir() + "/plot.pdf");
  disk.fill();
  // A page of many points: its update is far larger than what a block of
  // the disk could still take.
  std::vector<float> x, y;
  for (int i = 0; i < 20000; ++i) {
    x.push_back(static_cast<float>(i) / 20000.0f);
    y.push_back(static_cast<float>((i * 7919) % 1000) / 1000.0f);
  }
  ASSERT_EQ(d->lines(x, y).reply, 'L');
  // The driver's messages so far, the first document's among them.
  const std::string said = print_page(*d, 0.4f);
  const std::string last = said.substr(said.size() > 400 ? said.size() - 400 : 0);
  EXPECT_EQ(count_of(said, "Error writing 'plot.pdf': No space left on device\n"), 1u) << last;
  EXPECT_EQ(count_of(said, "Generated PDF file"), 1u) << last;
  EXPECT_EQ(read_file(disk.dir() + "/plot.pdf"), old);
}

// The names a printgraph makes up: the host's template of numbered names,
// a PostScript extension turned into the PDF one, for two printgraphs in a
// row; with no template a unique name of the PDF's own.
TEST(PdfNames, GeneratedNamesFollowTheHostsTemplateWithThePdfExtension) {
  struct Case {
    const char* templ;  // none: nullptr
    std::vector<std::string> names;  // the names made, or their common start
  };
  const Case cases[] = {
      {"figure##.ps", {"figure01.pdf", "figure02.pdf"}},
      {"figure##.eps", {"figure01.pdf", "figure02.pdf"}},
      {"figure##.dat", {"figure01.dat", "figure02.dat"}},
      {nullptr, {"pdf.out.", "pdf.out."}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.templ != nullptr ? c.templ : "no template");
    const std::string dir = vxtest::scratch_dir();
    std::string error;
    auto d = vxtest::start_driver(dir, error);
    ASSERT_NE(d, nullptr) << error;
    if (c.templ != nullptr) {
      ASSERT_EQ(d->ps_string_param('o', c.templ), 'z');
    }
    EXPECT_EQ(d->lines(Reals{0.1f, 0.9f}, Reals{0.5f, 0.5f}).reply, 'L');
    for (const std::string& expected : c.names) {
      ASSERT_EQ(d->printgraph(vxtest::printgraph_options("pdf", "")), 's');
      if (c.templ != nullptr) {
        EXPECT_TRUE(read_file(dir + "/" + expected).starts_with("%PDF-1.4\n")) << expected;
      }
    }
    ASSERT_EQ(d->sync(), 'W');
    const std::string said = messages_of(*d);
    const std::set<std::string> names = vxtest::entries(dir);
    ASSERT_EQ(names.size(), 2u);
    for (const std::string& name : names) {
      EXPECT_TRUE(name.starts_with(c.templ != nullptr ? "figure" : "pdf.out.")) << name;
      EXPECT_EQ(count_of(said, "Generated PDF file \"" + name + "\".\n"), 1u) << said;
    }
    EXPECT_EQ(count_of(said, "Starting to make PDF file.\n"), 2u) << said;
    fs::remove_all(dir);
  }
}

// In-process, as the PostScript one-file document is tested: the document
// stays open from page to page while the eject operation is set, and the
// page that ends it closes it with every page in its tree.
class PdfOneFile : public vxtest::PsTest {
 protected:
  void TearDown() override {
    vx::pdf_device().reset();
    PsTest::TearDown();
  }
  bool page(float y, bool last) {
    vx::g_printer->eject_op = last ? 0 : 1;
    const std::array<float, vx::kBgrpSize> snapshot = vx::g_bgrp;
    vx::Device& dev = vx::pdf_device();
    if (!dev.begin_page(snapshot)) return false;
    const Reals x = {100, 500}, yy = {y, y};
    dev.lines({x, yy, 2});
    dev.flush();
    dev.wrap_up();
    return true;
  }
};

TEST_F(PdfOneFile, EveryPageGoesIntoOneDocument) {
  if (!have_qpdf()) GTEST_SKIP() << "qpdf is not installed";
  vx::g_printer->file = path("one.pdf");
  vx::g_printer->onefile = 1;
  ASSERT_TRUE(page(100, false));
  ASSERT_TRUE(page(200, false));
  // Open, not ended: no trailer yet.
  EXPECT_EQ(read_file(path("one.pdf")).find("trailer"), std::string::npos);
  ASSERT_TRUE(page(300, true));
  std::string log;
  EXPECT_TRUE(vxtest::qpdf_check(path("one.pdf"), log)) << log;
  EXPECT_EQ(vxtest::pdf_page_count(path("one.pdf")), 3);
  // The next printgraph begins a document of its own.
  ASSERT_TRUE(page(300, true));
  EXPECT_EQ(vxtest::pdf_page_count(path("one.pdf")), 1);
}

}  // namespace

namespace {

// The environment that preloads the fault library (support/io_shim.c) to
// kill the driver before its k-th write to a file of dir.
std::vector<std::string> killed_at_write(const std::string& dir, int k) {
  return {std::string("LD_PRELOAD=") + IO_SHIM_PATH, "VX_SHIM_PATH=" + dir + "/*",
          "VX_SHIM_KILL_AT_WRITE=" + std::to_string(k), "ASAN_OPTIONS=verify_asan_link_order=0"};
}

// Killed before its k-th write, for k = 1, 2, ... until an append completes
// without reaching k: the file is each time the old document byte for byte
// or the whole new one, and the next driver's append builds on it.
TEST(PdfAppend, AnAppendKilledAtAnyWriteLeavesTheOldOrTheWholeNewDocument) {
  if (!have_qpdf()) GTEST_SKIP() << "qpdf is not installed";
  const std::string base = vxtest::scratch_dir();
  std::vector<float> x, y;
  for (int i = 0; i < 60000; ++i) {
    x.push_back(static_cast<float>(i) / 60000.0f);
    y.push_back(0.5f + 0.4f * static_cast<float>((i * 7919) % 1000) / 1000.0f);
  }
  std::string error;
  {
    auto d = vxtest::start_driver(base, error);
    ASSERT_NE(d, nullptr) << error;
    ASSERT_EQ(vxtest::set_append(*d, true), 'z');
    print_page(*d, 0.2f);
  }
  const std::string old = read_file(base + "/plot.pdf");
  int kills = 0;
  bool completed = false;
  for (int k = 1; k <= 50 && !completed; ++k) {
    SCOPED_TRACE("killed at write " + std::to_string(k));
    const std::string dir = vxtest::scratch_dir();
    fs::copy_file(base + "/plot.pdf", dir + "/plot.pdf");
    {
      vxhost::DriverOptions o = vxtest::driver_options();
      o.working_dir = dir;
      o.env_set = killed_at_write(dir, k);
      Driver d(o);
      const float no_pause[4] = {0, 1, 24, -470};
      d.init_with(no_pause);
      ASSERT_TRUE(vxhost::send_postscript_settings(d, vxtest::test_settings(), error)) << error;
      ASSERT_EQ(vxtest::set_append(d, true), 'z');
      ASSERT_EQ(d.lines(x, y).reply, 'L');
      try {
        ASSERT_EQ(d.printgraph(kToPlot), 's');
        ASSERT_EQ(d.sync(), 'W');
        completed = true;
      } catch (const vxhost::ProtocolError&) {
        const int status = d.wait_exit();
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << status;
        ++kills;
      }
    }
    const std::string doc = read_file(dir + "/plot.pdf");
    const int pages = completed ? 2 : 1;
    if (!completed) {
      EXPECT_EQ(doc, old);
    }
    EXPECT_TRUE(doc.starts_with(old));
    EXPECT_EQ(vxtest::entries(dir), std::set<std::string>{"plot.pdf"});
    auto next = vxtest::start_driver(dir, error);
    ASSERT_NE(next, nullptr) << error;
    ASSERT_EQ(vxtest::set_append(*next, true), 'z');
    const std::string said = print_page(*next, 0.7f);
    EXPECT_NE(said.find("Generated PDF file \"plot.pdf\".\n"), std::string::npos) << said;
    std::string log;
    EXPECT_TRUE(vxtest::qpdf_check(dir + "/plot.pdf", log)) << log;
    EXPECT_EQ(vxtest::pdf_page_count(dir + "/plot.pdf"), pages + 1);
    fs::remove_all(dir);
  }
  EXPECT_TRUE(completed) << "the append never completed";
  EXPECT_GE(kills, 1);
  fs::remove_all(base);
}

}  // namespace

namespace {

// Brushes sent until memory is gone, with shrinking sizes: each one is
// recorded or aborted, and the stream stays in step.
void fill_memory(Driver& d) {
  for (int k = 2048; k >= 16; k /= 2) {
    for (int tries = 0; tries < 64; ++tries) {
      const char reply = vxtest::brush_square(d, k);
      ASSERT_TRUE(reply == 'b' || reply == 'A') << "k " << k << " reply " << reply;
      ASSERT_EQ(d.sync(), 'W');
      if (reply == 'A') break;
    }
  }
}

// An append that memory runs out in is abandoned before a byte of it
// reaches the old file, which stays as it was; with memory back the next
// append builds on it.  (Where memory runs out depends on the allocator:
// reading the old file or drawing the page.)
TEST(PdfAppend, AnAppendAbandonedForWantOfMemoryLeavesTheOldDocument) {
  if (vxtest::built_with_sanitizer()) GTEST_SKIP() << "address-space limits need a plain build";
  if (!have_qpdf()) GTEST_SKIP() << "qpdf is not installed";
  const std::string dir = vxtest::scratch_dir();
  vxhost::DriverOptions o = vxtest::driver_options();
  o.working_dir = dir;
  o.address_space_limit = 192L << 20;
  o.env_set = {"BATCH=1"};
  Driver d(o);
  const float no_pause[4] = {0, 1, 24, -470};
  d.init_with(no_pause);
  std::string error;
  ASSERT_TRUE(vxhost::send_postscript_settings(d, vxtest::test_settings(), error)) << error;
  ASSERT_EQ(vxtest::set_append(d, true), 'z');
  std::vector<float> x, y;
  for (int i = 0; i < 20000; ++i) {
    x.push_back(static_cast<float>(i) / 20000.0f);
    y.push_back(static_cast<float>((i * 7919) % 1000) / 1000.0f);
  }
  ASSERT_EQ(d.lines(x, y).reply, 'L');
  ASSERT_EQ(d.printgraph(kToPlot), 's');
  const std::string old = read_file(dir + "/plot.pdf");
  ASSERT_EQ(vxtest::pdf_page_count(dir + "/plot.pdf"), 1);

  fill_memory(d);
  const char reply = d.printgraph(kToPlot);
  ASSERT_TRUE(reply == 's' || reply == 'A') << reply;
  EXPECT_EQ(d.sync(), 'W');
  int pages = 2;
  if (reply == 'A') {
    // Abandoned while the old file was read, or once it was open (then
    // said so): either way nothing reached it.
    EXPECT_EQ(read_file(dir + "/plot.pdf"), old);
    pages = 1;
  }
  EXPECT_EQ(vxtest::entries(dir), std::set<std::string>{"plot.pdf"});

  ASSERT_EQ(d.eject(), 'E');  // the memory is back
  ASSERT_EQ(d.lines(x, y).reply, 'L');
  ASSERT_EQ(d.printgraph(kToPlot), 's');
  ASSERT_EQ(d.sync(), 'W');
  EXPECT_TRUE(read_file(dir + "/plot.pdf").starts_with(old));
  std::string log;
  EXPECT_TRUE(vxtest::qpdf_check(dir + "/plot.pdf", log)) << log;
  EXPECT_EQ(vxtest::pdf_page_count(dir + "/plot.pdf"), pages + 1);
  fs::remove_all(dir);
}

}  // namespace
