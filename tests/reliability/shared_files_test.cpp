// Output files when the driver is killed between its writes and when
// several drivers share one directory, through the real driver: a
// PostScript append killed at any write leaves the old document or the
// whole new one under its name; a generated name that another driver
// creates first is followed by the next, never by a file in /tmp; the
// one-file LaserJet document is written by one driver at a time.  Faults
// come from a preloaded library (support/io_shim.c).
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cmath>
#include <csignal>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "host/client/client.h"
#include "postscript/render.h"
#include "support/driver_fixture.h"

namespace {

using vxtest::entries;
using vxtest::count_of;
using vxtest::messages_of;

namespace fs = std::filesystem;
using vxhost::Driver;

const float kX[2] = {0.1f, 0.9f};
const float kY[2] = {0.2f, 0.8f};

std::unique_ptr<Driver> start_in(const std::string& dir, std::vector<std::string> env = {}) {
  vxhost::DriverOptions o = vxtest::driver_options();
  o.working_dir = dir;
  o.env_set = std::move(env);
  auto d = std::make_unique<Driver>(o);
  std::string error;
  EXPECT_TRUE(vxtest::init_for_printgraph(*d, error)) << error;
  return d;
}

// The environment that preloads the fault library for the files whose
// paths match pattern, with one setting of it.
std::vector<std::string> with_faults(const std::string& pattern, const std::string& setting,
                                     std::vector<std::string> more = {}) {
  more.push_back(std::string("LD_PRELOAD=") + IO_SHIM_PATH);
  more.push_back("VX_SHIM_PATH=" + pattern);
  more.push_back(setting);
  // The sanitizers' runtime would refuse to come after a preloaded library.
  more.push_back("ASAN_OPTIONS=verify_asan_link_order=0");
  return more;
}

// The names a driver reported made, in order: the quoted word after each
// occurrence of lead.
std::vector<std::string> reported_names(const std::string& text, const std::string& lead) {
  std::vector<std::string> names;
  for (std::size_t at = text.find(lead); at != std::string::npos; at = text.find(lead, at + 1)) {
    const std::size_t start = at + lead.size() + 2;  // past ' "'
    names.push_back(text.substr(start, text.find('"', start) - start));
  }
  return names;
}

// ---- a PostScript append killed at any write ----

void append_mode(Driver& d) {
  std::string body = "a";
  const std::int32_t on = 1;
  body.append(reinterpret_cast<const char*>(&on), 4);
  ASSERT_EQ(d.ps_param('l', body), 'z');
}

const char kToPlotPs[] = "-1 -1 0 -1 -1 0 0 0 postscript '' plot.ps '' ''";

// The document with its creation date (which carries the time) blanked.
std::string undated(const std::string& doc) {
  const std::string key = "%%CreationDate: ";
  const std::size_t at = doc.find(key);
  if (at == std::string::npos) return doc;
  return doc.substr(0, at + key.size()) + "DATE" + doc.substr(doc.find('\n', at));
}

// A polyline of n points across the plot: a page several output buffers long.
struct Wave {
  std::vector<float> x, y;
  explicit Wave(int n) {
    for (int i = 0; i < n; ++i) {
      x.push_back(static_cast<float>(i) / static_cast<float>(n - 1));
      y.push_back(0.5f + 0.4f * std::sin(0.013f * static_cast<float>(i)));
    }
  }
};

// Killed before its k-th write into the directory, for k = 1, 2, ... until
// an append completes without reaching k: each time the document's name
// leads to the old document or to the whole new one (never a cut one, and
// no old file moved aside), and the next driver's append builds on it,
// says so and renders.
TEST(KilledDriver, APostScriptAppendKilledAtAnyWriteLeavesTheOldOrTheWholeNewDocument) {
  const bool render = vxtest::have_ghostscript();
  if (!render) std::cout << "[ SKIPPED  ] rendering: gs is not installed\n";
  const Wave wave(60000);
  const std::string base = vxtest::scratch_dir();
  {
    auto d = start_in(base);
    append_mode(*d);
    ASSERT_EQ(d->lines(wave.x, wave.y).reply, 'L');
    ASSERT_EQ(d->printgraph(kToPlotPs), 's');
    ASSERT_NE(messages_of(*d).find("Generated postscript file \"plot.ps\".\n"), std::string::npos);
  }
  const std::string old = vxtest::read_file(base + "/plot.ps");
  ASSERT_GT(old.size(), 200000u);  // several output buffers

  std::vector<std::string> after_kill;  // the document after a kill at write k
  std::string complete;                 // the whole appended document, undated
  for (int k = 1; k <= 100 && complete.empty(); ++k) {
    SCOPED_TRACE("killed at write " + std::to_string(k));
    const std::string dir = vxtest::scratch_dir();
    fs::copy_file(base + "/plot.ps", dir + "/plot.ps");
    bool killed = false;
    {
      auto d = start_in(dir, with_faults(dir + "/*", "VX_SHIM_KILL_AT_WRITE=" + std::to_string(k)));
      append_mode(*d);
      ASSERT_EQ(d->lines(wave.x, wave.y).reply, 'L');
      try {
        ASSERT_EQ(d->printgraph(kToPlotPs), 's');
        EXPECT_NE(messages_of(*d).find("Generated postscript file \"plot.ps\".\n"), std::string::npos);
      } catch (const vxhost::ProtocolError&) {
        const int status = d->wait_exit();
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << status;
        killed = true;
      }
    }
    const std::string doc = vxtest::read_file(dir + "/plot.ps");
    if (!killed) {
      complete = undated(doc);
      EXPECT_EQ(entries(dir), std::set<std::string>{"plot.ps"});
    } else {
      after_kill.push_back(doc);
      // Beside the document at most the cut new one, under a name of its own.
      for (const std::string& name : entries(dir)) {
        EXPECT_TRUE(name == "plot.ps" || name.starts_with("ps.new.")) << name;
      }
    }

    auto next = start_in(dir);
    append_mode(*next);
    ASSERT_EQ(next->lines(kX, kY).reply, 'L');
    ASSERT_EQ(next->printgraph(kToPlotPs), 's');
    const std::string words = messages_of(*next);
    EXPECT_NE(words.find("Generated postscript file \"plot.ps\".\n"), std::string::npos) << words;
    EXPECT_EQ(words.find("Could not append"), std::string::npos) << words;
    const std::string again = vxtest::read_file(dir + "/plot.ps");
    const std::size_t pages = count_of(doc, "\n%%Page: ");
    EXPECT_EQ(count_of(again, "\n%%Page: "), pages + 1);
    EXPECT_NE(again.find("%%Pages: " + std::to_string(pages + 1) + "\n"), std::string::npos);
    if (render) {
      const vxtest::GreyPage page = vxtest::render_page(dir + "/plot.ps", dir);
      EXPECT_EQ(page.status, 0) << page.log;
      EXPECT_EQ(page.log.find("Error"), std::string::npos) << page.log;
    }
    fs::remove_all(dir);
  }
  ASSERT_FALSE(complete.empty()) << "the append never completed";
  EXPECT_NE(complete, undated(old));
  EXPECT_GE(after_kill.size(), 4u);  // the append took several writes
  for (std::size_t i = 0; i < after_kill.size(); ++i) {
    SCOPED_TRACE("killed at write " + std::to_string(i + 1));
    const std::string& doc = after_kill[i];
    EXPECT_TRUE(doc == old || undated(doc) == complete)
        << doc.size() << " bytes; old " << old.size() << ", new " << complete.size();
  }
  fs::remove_all(base);
}

// ---- generated names taken by another driver ----

// Another driver creates each of the first three names this driver makes,
// just before this one creates it: the printgraph goes on to the fourth,
// in the current directory, and the taken files are left as they are.
TEST(SharedDirectory, AGeneratedNameTakenFirstIsFollowedByTheNext) {
  struct Case {
    const char* what;
    const char* method;
    const char* ps_template;  // the host's PostScript name template, "z" "p" "o"
    const char* lj_template;  // the option string's template word
    const char* pattern;      // the names the other driver takes
    const char* expected;     // the name the printgraph gets ("" for a unique name)
    const char* generated;    // the message before the name
  };
  const Case cases[] = {
      {"LaserJet sequence", "laserjet", nullptr, "", "lj.out.*", "lj.out.0004.lj",
       "Generated output file"},
      {"LaserJet template", "laserjet", nullptr, "plot-##.lj", "plot-*", "plot-04.lj",
       "Generated output file"},
      {"PostScript template", "postscript", "fig###.ps", "", "fig*", "fig004.ps",
       "Generated postscript file"},
      {"PostScript unique name", "postscript", nullptr, "", "ps.out.*", "",
       "Generated postscript file"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string dir = vxtest::scratch_dir();
    auto d = start_in(dir, with_faults(dir + "/" + c.pattern, "VX_SHIM_TAKE_OPENS=3"));
    if (c.ps_template != nullptr) {
      ASSERT_EQ(d->ps_string_param('o', c.ps_template), 'z');
    }
    ASSERT_EQ(d->lines(kX, kY).reply, 'L');
    ASSERT_EQ(d->printgraph(std::string("-1 -1 0 75 -1 0 0 0 ") + c.method + " '' '' '" +
                            c.lj_template + "' ''"),
              's');
    const std::string words = messages_of(*d);
    const std::vector<std::string> made = reported_names(words, c.generated);
    ASSERT_EQ(made.size(), 1u) << words;
    EXPECT_EQ(words.find("/tmp"), std::string::npos) << words;
    if (c.expected[0] != '\0') {
      EXPECT_EQ(made[0], c.expected);
    }
    int taken = 0;
    for (const std::string& name : entries(dir)) {
      const std::string bytes = vxtest::read_file(dir + "/" + name);
      if (name == made[0]) {
        EXPECT_TRUE(bytes.starts_with(c.method[0] == 'l' ? "\033E" : "%!PS")) << name;
      } else {
        EXPECT_EQ(bytes, "taken by another process\n") << name;
        ++taken;
      }
    }
    EXPECT_EQ(taken, 3);
    fs::remove_all(dir);
  }
}

// Three drivers making printgraphs at once in one directory under
// generated sequence names: every printgraph gets a name of its own there
// (none in /tmp), and every file is whole.
TEST(SharedDirectory, DriversPrintingAtOnceGetDistinctWholeFiles) {
  struct Case {
    const char* method;
    const char* ps_template;
    const char* generated;
    const char *first, *last;  // how a whole file begins and ends
  };
  const Case cases[] = {
      {"laserjet", nullptr, "Generated output file", "\033E", "\033E"},
      {"postscript", "race####.ps", "Generated postscript file", "%!PS", "%%EOF\n"},
  };
  constexpr int kDrivers = 3;
  constexpr int kEach = 40;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.method);
    const std::string dir = vxtest::scratch_dir();
    std::vector<std::unique_ptr<Driver>> drivers;
    for (int i = 0; i < kDrivers; ++i) {
      drivers.push_back(start_in(dir));
      if (c.ps_template != nullptr) {
        ASSERT_EQ(drivers.back()->ps_string_param('o', c.ps_template), 'z');
      }
      ASSERT_EQ(drivers.back()->lines(kX, kY).reply, 'L');
    }
    std::vector<int> served(kDrivers, 0);
    std::vector<std::thread> threads;
    const std::string opts = std::string("-1 -1 0 75 -1 0 0 0 ") + c.method + " '' '' '' ''";
    for (int i = 0; i < kDrivers; ++i) {
      threads.emplace_back([&, i] {
        for (int n = 0; n < kEach; ++n) {
          if (drivers[static_cast<std::size_t>(i)]->printgraph(opts) == 's')
            ++served[static_cast<std::size_t>(i)];
        }
      });
    }
    for (std::thread& t : threads) t.join();
    std::set<std::string> names;
    std::size_t reported = 0;
    for (int i = 0; i < kDrivers; ++i) {
      EXPECT_EQ(served[static_cast<std::size_t>(i)], kEach);
      const std::string words = messages_of(*drivers[static_cast<std::size_t>(i)]);
      EXPECT_EQ(words.find("/tmp"), std::string::npos) << words;
      for (const std::string& name : reported_names(words, c.generated)) {
        names.insert(name);
        ++reported;
      }
    }
    EXPECT_EQ(reported, static_cast<std::size_t>(kDrivers * kEach));
    EXPECT_EQ(names.size(), reported);  // all distinct
    EXPECT_EQ(entries(dir), names);
    for (const std::string& name : names) {
      const std::string bytes = vxtest::read_file(dir + "/" + name);
      EXPECT_TRUE(bytes.starts_with(c.first) && bytes.ends_with(c.last)) << name;
    }
    fs::remove_all(dir);
  }
}

// ---- the one-file LaserJet document ----

// In one-file mode a second driver in the directory finds LaserJet.out held
// by the first: it says so once and keeps its jobs in LaserJet.out.1, a
// third in LaserJet.out.2; no job of one driver comes between another's.
// Once the first driver has ended, LaserJet.out is free for the next.
TEST(SharedDirectory, TheOneFileLaserJetDocumentIsWrittenByOneDriverAtATime) {
  const std::string dir = vxtest::scratch_dir();
  const std::vector<std::string> one_file = {"VX_PRINTGRAPH_ONEFILE=yes"};
  const std::string opts = "-1 -1 0 75 -1 0 0 0 laserjet '' '' '' ''";
  const auto path = [&dir](const std::string& name) { return dir + "/" + name; };
  const auto busy = [](const std::string& own) {
    return "\"LaserJet.out\" is being written by another driver; writing \"" + own +
           "\" instead.\n";
  };

  auto first = start_in(dir, one_file);
  ASSERT_EQ(first->lines(kX, kY).reply, 'L');
  ASSERT_EQ(first->printgraph(opts), 's');
  EXPECT_EQ(first->sync(), 'W');
  const std::string job = vxtest::read_file(path("LaserJet.out"));
  ASSERT_TRUE(job.starts_with("\033E")) << job;

  auto second = start_in(dir, one_file);
  const float other_y[2] = {0.8f, 0.2f};
  ASSERT_EQ(second->lines(kX, other_y).reply, 'L');
  ASSERT_EQ(second->printgraph(opts), 's');
  ASSERT_EQ(first->printgraph(opts), 's');
  ASSERT_EQ(second->printgraph(opts), 's');
  EXPECT_EQ(first->sync(), 'W');
  const std::string second_said = messages_of(*second);
  EXPECT_EQ(count_of(second_said, busy("LaserJet.out.1")), 1u) << second_said;
  const std::string second_job = vxtest::read_file(path("LaserJet.out.1")).substr(0, job.size());
  EXPECT_NE(second_job, job);
  EXPECT_EQ(vxtest::read_file(path("LaserJet.out")), job + job);
  EXPECT_EQ(vxtest::read_file(path("LaserJet.out.1")), second_job + second_job);

  auto third = start_in(dir, one_file);
  ASSERT_EQ(third->lines(kX, kY).reply, 'L');
  ASSERT_EQ(third->printgraph(opts), 's');
  EXPECT_NE(messages_of(*third).find(busy("LaserJet.out.2")), std::string::npos);
  EXPECT_EQ(vxtest::read_file(path("LaserJet.out.2")), job);

  first.reset();  // the first driver ends: LaserJet.out is let go
  auto fourth = start_in(dir, one_file);
  ASSERT_EQ(fourth->lines(kX, kY).reply, 'L');
  ASSERT_EQ(fourth->printgraph(opts), 's');
  EXPECT_EQ(messages_of(*fourth).find("another driver"), std::string::npos);
  EXPECT_EQ(vxtest::read_file(path("LaserJet.out")), job + job + job);

  // LaserJet.out removed while a driver has it open: the next job goes to a
  // new LaserJet.out, not into the removed file.
  fs::remove(path("LaserJet.out"));
  ASSERT_EQ(fourth->printgraph(opts), 's');
  EXPECT_EQ(fourth->sync(), 'W');
  EXPECT_EQ(vxtest::read_file(path("LaserJet.out")), job);
  EXPECT_EQ(entries(dir),
            (std::set<std::string>{"LaserJet.out", "LaserJet.out.1", "LaserJet.out.2"}));
  fs::remove_all(dir);
}

}  // namespace
