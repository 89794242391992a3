#include <gtest/gtest.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "host/client/client.h"
#include "host/formats/pcl_reader.h"
#include "host/cli/play.h"
#include "support/driver_fixture.h"

namespace {

using vxhost::PrintgraphChoice;

struct Outcome {
  int status = -1;
  std::string err, out;
};

// A program with its arguments (none of which needs quoting here).
Outcome program_run(const std::string& dir, const std::string& program, const std::string& args) {
  const std::string err = dir + "/stderr.txt", out = dir + "/stdout.txt";
  const std::string cmd = program + " " + args + " </dev/null >" + out + " 2>" + err;
  const int raw = std::system(cmd.c_str());
  Outcome r;
  r.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  r.err = vxtest::read_file(err);
  r.out = vxtest::read_file(out);
  return r;
}
Outcome vxhost_run(const std::string& dir, const std::string& args) { return program_run(dir, VXHOST_PATH, args); }

void write_file(const std::string& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

long file_size(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 ? static_cast<long>(st.st_size) : -1;
}

const std::string driver_arg = std::string(" --driver ") + VXREGIS_PATH;

TEST(PlayOptions, ThirteenWordsWithQuotedNames) {
  PrintgraphChoice c;
  c.method = "postscript";
  c.file = "replay.ps";
  EXPECT_EQ(vxhost::printgraph_options(c), "-1 -1 0 -1 -1 0 0 0 postscript '' replay.ps '' ''");
  c.method = "laserjet";
  c.file = "my plot.lj";
  c.paper = "A4";
  c.landscape = 0;
  c.rasters = 300;
  c.maximize = 1;
  c.onefile = 1;
  c.print = true;
  EXPECT_EQ(vxhost::printgraph_options(c), "0 1 1 300 1 0 0 0 laserjet '' 'my plot.lj' '' A4");
  c.file = "it's";
  EXPECT_EQ(vxhost::printgraph_options(c), "0 1 1 300 1 0 0 0 laserjet '' \"it's\" '' A4");
  c.file = "\"it's\"";
  EXPECT_THROW(vxhost::printgraph_options(c), std::invalid_argument);
}

TEST(Play, RecordsBecomeRequestsLoggedWithTheirReplies) {
  const std::string dir = vxtest::scratch_dir();
  write_file(dir + "/s.dgf",
             "par 150\n 8 1\n"
             "lines 2\n 0.1 0.2\n 0.5  0\n"
             "text 0.5 0.25 0.5 4\nab\n"
             "diff 2\n 8 3\n"
             "eject\n"
             "segs 1\n 0 0 1 1\n"
             "EoF\n"
             "lines 1\n never sent\n");
  const Outcome r = vxhost_run(dir, "play -v --terminal " + dir + "/t.regis" + driver_arg + " " + dir + "/s.dgf");
  EXPECT_EQ(r.status, 0) << r.err;
  const std::string& log = r.err;
  EXPECT_EQ(log.find("init -> block"), 0u) << log;
  EXPECT_NE(log.find("\n1: par 1 (8=1) -> D\n"), std::string::npos) << log;
  EXPECT_NE(log.find("\n3: lines 2 from (0.1, 0.2) -> L ("), std::string::npos) << log;
  EXPECT_NE(log.find("\n6: text \"ab  \" at (0.5, 0.25) adj 0.5 -> T ("), std::string::npos) << log;
  EXPECT_NE(log.find("\n8: diff 1 (8=3) -> D\n"), std::string::npos) << log;
  EXPECT_NE(log.find("\n10: eject -> E\n"), std::string::npos) << log;
  EXPECT_NE(log.find("\n11: segs 1 from (0, 0) -> S ("), std::string::npos) << log;
  EXPECT_EQ(log.find("never"), std::string::npos);
  EXPECT_EQ(log.find("printgraph"), std::string::npos);
}

TEST(Play, PrintgraphFollowsEveryFrameThatDrew) {
  const std::string dir = vxtest::scratch_dir();
  // Frame one draws, frame two only changes a parameter, frame three draws
  // and is not ended by an eject.
  write_file(dir + "/s.dgf", "lines 1\n 0 0\neject\ndiff 2\n 8 2\neject\npoints 1\n 1 1\n");
  const Outcome r = vxhost_run(dir, "play -v --printgraph laserjet --out " + dir + "/out.lj --terminal " + dir +
                                    "/t.regis" + driver_arg + " " + dir + "/s.dgf");
  EXPECT_EQ(r.status, 0) << r.err;
  const std::string line = "printgraph \"-1 -1 0 -1 -1 0 0 0 laserjet '' " + dir + "/out.lj '' ''\" -> s\n";
  const auto first = r.err.find(line);
  ASSERT_NE(first, std::string::npos) << r.err;
  EXPECT_LT(first, r.err.find("2: eject"));
  const auto second = r.err.find(line, first + 1);
  ASSERT_NE(second, std::string::npos) << r.err;
  EXPECT_GT(second, r.err.find("7: points"));
  EXPECT_EQ(r.err.find(line, second + 1), std::string::npos);

  // Both frames are pages of the LaserJet file; the first page has ink, and
  // its picture shows it.
  vxhost::PclPage page;
  std::string error;
  ASSERT_TRUE(vxhost::decode_pcl(vxtest::read_file(dir + "/out.lj"), page, error)) << error;
  EXPECT_NE(std::count(page.ink.begin(), page.ink.end(), 1), 0);
  const Outcome preview = vxhost_run(dir, "preview pcl " + dir + "/out.lj " + dir + "/page.png");
  EXPECT_EQ(preview.status, 0) << preview.err;
  EXPECT_GT(file_size(dir + "/page.png"), 0);
}

TEST(Play, PostScriptOfTheFirstFrame) {
  const std::string dir = vxtest::scratch_dir();
  write_file(dir + "/s.dgf", "lines 2\n 0 0\n 1 1\ntext 0.5 0.5 0 2\nhi\neject\n");
  const Outcome r = vxhost_run(dir, "play --printgraph postscript --out " + dir + "/out.ps --terminal " + dir +
                                        "/t.regis" + driver_arg + " " + dir + "/s.dgf");
  EXPECT_EQ(r.status, 0) << r.err;
  const std::string ps = vxtest::read_file(dir + "/out.ps");
  EXPECT_EQ(ps.rfind("%!PS", 0), 0u) << ps.substr(0, 200);
  EXPECT_NE(ps.find("(hi)"), std::string::npos);
  // The document carries the prolog that was sent.
  EXPECT_NE(ps.find("TalvexDict"), std::string::npos);
  // A prolog that cannot be read is reported.
  const Outcome missing = vxhost_run(dir, "play --printgraph postscript --prolog " + dir + "/none.ps --out " + dir +
                                              "/x.ps --terminal " + dir + "/t.regis" + driver_arg + " " + dir +
                                              "/s.dgf");
  EXPECT_EQ(missing.status, 1);
  EXPECT_EQ(missing.err, "vxhost: cannot read the PostScript prolog " + dir + "/none.ps: No such file or directory\n");
}

TEST(Play, MalformedFilesAndBadCommandLines) {
  const std::string dir = vxtest::scratch_dir();
  write_file(dir + "/bad.dgf", "lines 2\n 0 0\n 1\n");
  Outcome r = vxhost_run(dir, "play" + driver_arg + " " + dir + "/bad.dgf");
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "vxhost: " + dir + "/bad.dgf:3: expected 2 numbers, found 1\n");

  write_file(dir + "/nan.dgf", "text nan 0 0 1\nx\n");
  r = vxhost_run(dir, "play" + driver_arg + " " + dir + "/nan.dgf");
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "vxhost: " + dir + "/nan.dgf:1: not a number: \"nan\"\n");

  r = vxhost_run(dir, "play " + dir + "/missing.dgf");
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "vxhost: cannot read " + dir + "/missing.dgf: No such file or directory\n");

  for (const std::string args : {"play", "play --out x.ps f.dgf", "play --dpi many f.dgf", "play --bogus f.dgf",
                                 "play --device 1,x f.dgf", "play --device 1,2,3,4,5 f.dgf",
                                 "play a.dgf b.dgf"}) {
    r = vxhost_run(dir, args);
    EXPECT_EQ(r.status, 2) << args;
    EXPECT_EQ(r.err.find("usage: vxhost play"), 0u) << args;
  }
}

// Files vxhost cannot read or write are named with the system's reason, and
// the command fails.
TEST(VxhostFiles, WhatCannotBeReadOrWrittenIsReportedWithItsReason) {
  const std::string dir = vxtest::scratch_dir();
  write_file(dir + "/plain", "");
  write_file(dir + "/t.regis", "\x1bPpP[0,0]V[10,10]\x1b\\");
  struct Case {
    std::string args, err;
  };
  const Case cases[] = {
      {"preview regis " + dir + "/t.regis /dev/full", "vxhost: cannot write /dev/full: No space left on device\n"},
      {"preview pcl " + dir + " " + dir + "/p.png", "vxhost: cannot read " + dir + ": Is a directory\n"},
      {"play" + driver_arg + " " + dir, "vxhost: cannot read " + dir + ": Is a directory\n"},
      {"demo " + dir + "/plain/out", "vxhost: cannot make the folder " + dir + "/plain/out: Not a directory\n"},
      {"run --terminal " + dir + "/none/t.regis" + driver_arg + " " + dir + "/plain",
       "vxhost: cannot open terminal file " + dir + "/none/t.regis: No such file or directory\n"},
  };
  for (const Case& c : cases) {
    const Outcome r = vxhost_run(dir, c.args);
    EXPECT_EQ(r.status, 1) << c.args;
    EXPECT_EQ(r.err, c.err) << c.args;
  }
}

// Asked for help, each program and command prints its usage on standard
// output and succeeds; the driver only when no host started it.
TEST(CommandLine, HelpGoesToStandardOutput) {
  const std::string dir = vxtest::scratch_dir();
  struct Case {
    std::string program, args, begins;
  };
  const Case cases[] = {
      {VXHOST_PATH, "--help", "usage: vxhost run "},
      {VXHOST_PATH, "-h", "usage: vxhost run "},
      {VXHOST_PATH, "run --help", "usage: vxhost run ["},
      {VXHOST_PATH, "play -h", "usage: vxhost play "},
      {VXHOST_PATH, "preview --help", "usage: vxhost preview "},
      {VXHOST_PATH, "demo --help", "usage: vxhost demo "},
      {VXHOST_PATH, "term --help", "usage: vxhost term "},
      {VXREGIS_PATH, "--help", "usage: vxregis "},
  };
  for (const Case& c : cases) {
    const Outcome r = program_run(dir, c.program, c.args);
    EXPECT_EQ(r.status, 0) << c.args;
    EXPECT_EQ(r.out.rfind(c.begins, 0), 0u) << c.args << ": " << r.out;
    EXPECT_EQ(r.err, "") << c.args;
  }
  // A host's driver ignores its arguments: with descriptors 15 and 16 open
  // it serves requests (here none) and prints nothing.  bash, because the
  // shell of system() may not redirect descriptors above 9.
  const Outcome hosted = program_run(
      dir, std::string("bash -c 'exec ") + VXREGIS_PATH + " --help 15</dev/null 16>/dev/null'", "");
  EXPECT_EQ(hosted.status, 0);
  EXPECT_EQ(hosted.out, "");
  EXPECT_EQ(hosted.err, "");
  // A wrong command line still fails with the usage on standard error.
  const Outcome wrong = vxhost_run(dir, "demo a b");
  EXPECT_EQ(wrong.status, 2);
  EXPECT_EQ(wrong.err.rfind("usage: vxhost demo ", 0), 0u) << wrong.err;
}

TEST(Play, DeviceParametersStartTheSession) {
  const std::string dir = vxtest::scratch_dir();
  write_file(dir + "/s.dgf", "eject\n");
  // No pause at the new frame (its GO? prompt is written once, not twice)
  // and the VT125 addressing.
  const Outcome r = vxhost_run(dir, "play --device 0,1,2,-125 --terminal " + dir + "/t.regis" + driver_arg + " " +
                                        dir + "/s.dgf");
  EXPECT_EQ(r.status, 0) << r.err;
  const std::string t = vxtest::read_file(dir + "/t.regis");
  EXPECT_EQ(t.rfind("\x1bPpS(A[0,479][767,0])\x1b\\", 0), 0u) << t;
  const std::string go = "T'GO?'";
  EXPECT_EQ(t.find(go, t.find(go) + 1), std::string::npos) << t;
}

// A session drawn with a deferred file open, then the file played back: the
// drawing requests reach the terminal as the same bytes.
TEST(Play, RoundTripThroughTheDeferredFileGivesTheSameTerminalStream) {
  const std::string dir = vxtest::scratch_dir();
  const std::string dgf = dir + "/session.dgf", first = dir + "/first.regis", replay = dir + "/replay.regis";
  auto options = vxtest::driver_options();
  options.terminal = vxhost::TerminalKind::File;
  options.terminal_file = first;
  long after_init = 0, start = 0, end = 0;
  {
    vxhost::Driver d(options);
    d.init();
    after_init = file_size(first);
    ASSERT_EQ(d.defer(2, dgf), 'C');
    start = file_size(first);  // after the writer's message
    const float dashed[4] = {8, 2, 6, 0.5f};
    d.set_params(dashed);
    const float x[3] = {0.1f, 0.5f, 0.9f}, y[3] = {0.2f, 0.0f, 0.7f};
    d.lines(x, y);
    d.polygon(x, y);
    d.points(x, y);
    const float x2[3] = {0.2f, 0.6f, 1.0f}, y2[3] = {0.3f, 0.4f, 0.5f};
    d.segments(x, y, x2, y2);
    d.text(0.25f, 0.75f, 0.5f, "ab c  ");
    d.type("\n");  // the GO? prompt of the new frame
    d.eject();
    const float solid[2] = {8, 1};
    d.set_params(solid);
    d.lines(x2, y2);
    end = file_size(first);
    d.wrap();
  }
  const std::string session = vxtest::read_file(first);
  const std::string recorded = vxtest::read_file(dgf);
  ASSERT_NE(recorded.find("lines 3\n"), std::string::npos) << recorded;
  ASSERT_GT(end, start);
  const Outcome r = vxhost_run(dir, "play --terminal " + replay + driver_arg + " " + dgf);
  EXPECT_EQ(r.status, 0) << r.err;
  const std::string expected = session.substr(0, static_cast<std::size_t>(after_init)) +
                               session.substr(static_cast<std::size_t>(start), static_cast<std::size_t>(end - start));
  EXPECT_EQ(vxtest::read_file(replay), expected);
}

// A driver that cannot list its methods (one from before --methods: it
// prints nothing and ends) still prints: play says it could not ask, sends
// the method as given, and its usage says the list is missing.
TEST(Play, ADriverThatCannotListItsMethodsIsSentTheMethodAsGiven) {
  const std::string dir = vxtest::scratch_dir();
  const std::string old_driver = dir + "/old-driver";
  write_file(old_driver, std::string("#!/bin/sh\n[ \"$1\" = --methods ] && exit 0\nexec ") + VXREGIS_PATH + " \"$@\"\n");
  ASSERT_EQ(::chmod(old_driver.c_str(), 0755), 0);
  write_file(dir + "/s.dgf", "lines 2\n 0 0\n 1 1\n");
  const Outcome r = vxhost_run(dir, "play --printgraph laserjet --out " + dir + "/out.lj --terminal " + dir +
                                    "/t.regis --driver " + old_driver + " " + dir + "/s.dgf");
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err, "vxhost: the driver does not list its printgraph methods; asking it for \"laserjet\"\n");
  EXPECT_GT(file_size(dir + "/out.lj"), 0);
  const Outcome usage = vxhost_run(dir, "play --driver " + old_driver);
  EXPECT_EQ(usage.status, 2);
  EXPECT_NE(usage.err.find("every frame (the driver does not list its methods): before each\n"), std::string::npos)
      << usage.err;
  std::filesystem::remove_all(dir);
}

// --- Hostile files: bounded memory, played as read, inert messages ---

// A driver that is not held to the address-space limit its host runs under
// (the limit is a soft one, which the driver raises), and that leaves a mark
// when it is started.
std::string unlimited_driver(const std::string& dir) {
  const std::string path = dir + "/driver.sh";
  write_file(path, "#!/bin/bash\ntouch " + dir + "/driver-started\nulimit -S -v unlimited\nexec " +
                       std::string(VXREGIS_PATH) + " \"$@\"\n");
  ::chmod(path.c_str(), 0755);
  return path;
}

// vxhost with args, held to an address space of limit_kb (none for 0).
Outcome vxhost_limited(const std::string& dir, long limit_kb, const std::string& args) {
  const std::string limit = limit_kb > 0 ? "ulimit -S -v " + std::to_string(limit_kb) + "; " : "";
  return program_run(dir, "bash -c '" + limit + "exec " + VXHOST_PATH + " " + args + "'", "");
}

// Each hostile class played by a vxhost held to 32 MB, a driver beside it
// that is not, in background mode (it records without drawing).  Reading a
// whole file first, or giving a count its room before its data, needs ten
// times that.  Under the sanitizers, which cannot run within such a limit,
// only the messages, statuses and drivers started are checked.
TEST(PlayHostile, FilesLargerThanMemoryOrClaimingItStayWithinAnAddressSpaceLimit) {
  const long limit_kb = vxtest::built_with_sanitizer() ? 0 : 32 * 1024;
  const std::string dir = vxtest::scratch_dir();
  const std::string driver = unlimited_driver(dir);
  std::string texts, segs;
  for (int i = 0; i < 20; ++i) texts += "text 0.5 0.5 0 16777216\nab\neject\n";
  std::string seg_record = "segs 100000\n";
  for (int i = 0; i < 100000; ++i) seg_record += " 0.5 0.25 0.75 0.125\n";
  for (int i = 0; i < 20; ++i) segs += seg_record + "eject\n";  // 42 MB
  write_file(dir + "/texts.dgf", texts);
  write_file(dir + "/segs.dgf", segs);
  write_file(dir + "/count.dgf", "lines 16777216\n 0 0\n");
  write_file(dir + "/later.dgf", "lines 2\n 0 0\n 1 1\nsegs 16777216\n 0 0 1 1\n");
  {
    std::ofstream sparse(dir + "/sparse.dgf", std::ios::binary);
    sparse.seekp(64L << 20);
    sparse.put('\n');
  }
  struct Case {
    std::string file;
    int status;
    std::string err;
    bool driver_started;
  };
  const Case cases[] = {
      {"texts.dgf", 0, "", true},
      {"segs.dgf", 0, "", true},
      {"count.dgf", 1, ":1: \"lines\" count 16777216 is more than the 5 bytes left in the file\n", false},
      {"later.dgf", 1, ":4: \"segs\" count 16777216 is more than the 9 bytes left in the file\n", true},
      {"sparse.dgf", 1, ":1: line longer than 4096 bytes\n", false},
  };
  for (const Case& c : cases) {
    std::filesystem::remove(dir + "/driver-started");
    const std::string path = dir + "/" + c.file;
    const Outcome r = vxhost_limited(dir, limit_kb,
                                     "play --env BATCH=1 --terminal " + dir + "/t.regis --driver " + driver + " " +
                                         path);
    EXPECT_EQ(r.status, c.status) << c.file << ": " << r.err;
    EXPECT_EQ(r.err, c.err.empty() ? "" : "vxhost: " + path + c.err) << c.file;
    EXPECT_EQ(std::filesystem::exists(dir + "/driver-started"), c.driver_started) << c.file;
  }
  std::filesystem::remove_all(dir);
}

// A file damaged half-way: every record before the damage reached the
// driver, which is then ended as after a whole file (the terminal gets
// the same bytes as from the file cut before the damage), and only then is
// the damage reported, with status 1.
TEST(PlayHostile, ADamagedFileIsPlayedUpToTheDamage) {
  const std::string dir = vxtest::scratch_dir();
  const std::string good = "lines 2\n 0 0\n 1 1\neject\npoints 1\n 0.5 0.5\n";
  write_file(dir + "/good.dgf", good);
  write_file(dir + "/bad.dgf", good + "text 0 0 0 1\nabc\nlines 1\n 0 0\n");
  const Outcome whole =
      vxhost_run(dir, "play --terminal " + dir + "/good.regis" + driver_arg + " " + dir + "/good.dgf");
  ASSERT_EQ(whole.status, 0) << whole.err;
  const Outcome r = vxhost_run(dir, "play -v --terminal " + dir + "/bad.regis" + driver_arg + " " + dir + "/bad.dgf");
  EXPECT_EQ(r.status, 1);
  const std::string message = "vxhost: " + dir + "/bad.dgf:8: string of 3 characters for a count of 1\n";
  ASSERT_GE(r.err.size(), message.size());
  EXPECT_EQ(r.err.substr(r.err.size() - message.size()), message) << r.err;
  EXPECT_NE(r.err.find("\n1: lines 2 from (0, 0) -> L ("), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("\n4: eject -> E\n"), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("\n5: points 1 from (0.5, 0.5) -> P ("), std::string::npos) << r.err;
  EXPECT_EQ(r.err.find("9: lines"), std::string::npos) << r.err;
  EXPECT_EQ(vxtest::read_file(dir + "/bad.regis"), vxtest::read_file(dir + "/good.regis"));
  std::filesystem::remove_all(dir);
}

// Reads fd into got until it holds text or timeout_ms passes; false then.
bool read_until(int fd, std::string& got, const std::string& text, int timeout_ms) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
  while (got.find(text) == std::string::npos) {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now()).count();
    struct pollfd p {fd, POLLIN, 0};
    if (left <= 0 || ::poll(&p, 1, static_cast<int>(left)) <= 0) return false;
    char buf[4096];
    const ssize_t n = ::read(fd, buf, sizeof buf);
    if (n <= 0) return false;
    got.append(buf, static_cast<std::size_t>(n));
  }
  return true;
}

// A fifo written record by record: each request reaches the driver (its
// reply is logged) while the writer still holds the rest of the file.
TEST(PlayHostile, AFifoIsPlayedAsItIsWritten) {
  const std::string dir = vxtest::scratch_dir();
  const std::string fifo = dir + "/live.dgf";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  const std::string cmd = std::string("exec ") + VXHOST_PATH + " play -v --terminal " + dir + "/t.regis" + driver_arg +
                          " " + fifo + " 2>&1";
  FILE* out = ::popen(cmd.c_str(), "r");
  ASSERT_NE(out, nullptr);
  const int writer = ::open(fifo.c_str(), O_WRONLY | O_CLOEXEC);
  ASSERT_GE(writer, 0);
  std::string log;
  const auto write_text = [&](const std::string& t) {
    return ::write(writer, t.data(), t.size()) == static_cast<ssize_t>(t.size());
  };
  EXPECT_TRUE(write_text("lines 2\n 0 0\n 1 1\n"));
  EXPECT_TRUE(read_until(::fileno(out), log, "1: lines 2 from (0, 0) -> L (", 10000)) << log;
  EXPECT_TRUE(write_text("diff 2\n 8 3\n"));
  EXPECT_TRUE(read_until(::fileno(out), log, "4: diff 1 (8=3) -> D\n", 10000)) << log;
  EXPECT_TRUE(write_text("eject\n"));
  ::close(writer);
  EXPECT_TRUE(read_until(::fileno(out), log, "6: eject -> E\n", 10000)) << log;
  const int raw = ::pclose(out);
  EXPECT_TRUE(WIFEXITED(raw) && WEXITSTATUS(raw) == 0) << log;
  std::filesystem::remove_all(dir);
}

// Bytes of a file that a message or the log quotes, and a file's own name,
// reach standard error escaped: an OSC 52 cannot set the clipboard, a CSI
// cannot move the cursor, whether its introducer is 7-bit, 8-bit or UTF-8.
TEST(PlayHostile, MessagesShowControlBytesEscaped) {
  const std::string dir = vxtest::scratch_dir();
  struct Case {
    std::string file, args, bytes, err;
  };
  const std::string osc_name = dir + "/\x1b]0;title\x07.dgf";
  const Case cases[] = {
      {dir + "/osc.dgf", "play", "\x1b]52;c;aGk=\x07 1\n",
       "vxhost: " + dir + "/osc.dgf:1: unknown record \"\\033]52;c;aGk=\\007\"\n"},
      {dir + "/csi.dgf", "play", "lines 1\n \x9b" "2J 0\n",
       "vxhost: " + dir + "/csi.dgf:2: not a number: \"\\2332J\"\n"},
      {dir + "/utf.dgf", "play", "lines 1\n \xc2\x9b" "2J 0\n",
       "vxhost: " + dir + "/utf.dgf:2: not a number: \"\\302\\2332J\"\n"},
      {dir + "/long.dgf", "play", "\x1b" + std::string(100, 'x') + "\n",
       "vxhost: " + dir + "/long.dgf:1: unknown record \"\\033" + std::string(39, 'x') + "...\"\n"},
      {osc_name, "play", "eject 1\n",
       "vxhost: " + dir + "/\\033]0;title\\007.dgf:1: \"eject\" takes 0 numbers, found 1\n"},
      {dir + "/p.pcl", "preview pcl", "\x1b\x9d",
       "vxhost: " + dir + "/p.pcl: unsupported two-character escape \\235 at byte 1\n"},
  };
  for (const Case& c : cases) {
    write_file(c.file, c.bytes);
    const std::string args = c.args == "play" ? "play" + driver_arg + " '" + c.file + "'"
                                              : c.args + " '" + c.file + "' " + dir + "/out.png";
    const Outcome r = vxhost_run(dir, args);
    EXPECT_EQ(r.status, 1) << c.err;
    EXPECT_EQ(r.err, c.err);
  }
  // The log of a text record.
  write_file(dir + "/text.dgf", "text 0 0 0 7\n\x1b[2J\x9b" "1m\n");
  const Outcome r = vxhost_run(dir, "play -v --terminal " + dir + "/t.regis" + driver_arg + " " + dir + "/text.dgf");
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.err.find("\n1: text \"\\033[2J\\2331m\" at (0, 0) adj 0 -> T ("), std::string::npos) << r.err;
  EXPECT_EQ(r.err.find_first_of("\x1b\x07\x9b"), std::string::npos);
  // A script's words, in the messages and in the replies' log.
  write_file(dir + "/s.vxs", "\x1b]52;c;aGk=\x07 1\nlines \x9b" "5 1\n");
  const Outcome script = vxhost_run(dir, "run --terminal " + dir + "/t.regis" + driver_arg + " " + dir + "/s.vxs");
  EXPECT_EQ(script.status, 1);
  EXPECT_EQ(script.err,
            "vxhost: line 1: unknown request: \\033]52;c;aGk=\\007\nvxhost: line 2: not a number: \\2335\n");
  EXPECT_EQ(script.out, "\\033]52;c;aGk=\\007: ?\nlines: ?\n");
  std::filesystem::remove_all(dir);
}

}  // namespace
