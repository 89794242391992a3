// Shared pieces of the printgraph control tests: a clean printer state with
// the printgraph environment cleared, and a capture of standard error.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "printer/params.h"
#include "server/backends.h"

namespace vx::printer_test {

// Sets and clears environment variables, putting back their old values
// when it goes out of scope.
class EnvGuard {
 public:
  EnvGuard() = default;
  ~EnvGuard() {
    for (auto it = saved_.rbegin(); it != saved_.rend(); ++it) {
      if (it->second) {
        ::setenv(it->first.c_str(), it->second->c_str(), 1);
      } else {
        ::unsetenv(it->first.c_str());
      }
    }
  }
  EnvGuard(const EnvGuard&) = delete;
  EnvGuard& operator=(const EnvGuard&) = delete;

  void set(const char* name, const char* value) {
    remember(name);
    if (value != nullptr) {
      ::setenv(name, value, 1);
    } else {
      ::unsetenv(name);
    }
  }
  void unset(const char* name) { set(name, nullptr); }

 private:
  void remember(const char* name) {
    const char* old = std::getenv(name);
    saved_.emplace_back(name, old != nullptr ? std::optional<std::string>(old) : std::nullopt);
  }
  std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

// Everything written to descriptor 2 between construction and text().
class StderrCapture {
 public:
  StderrCapture() : file_(std::tmpfile()) {
    std::fflush(stderr);
    saved_ = ::dup(2);
    ::dup2(::fileno(file_), 2);
  }
  ~StderrCapture() {
    stop();
    std::fclose(file_);
  }
  StderrCapture(const StderrCapture&) = delete;
  StderrCapture& operator=(const StderrCapture&) = delete;

  std::string text() {
    stop();
    std::string out;
    std::rewind(file_);
    char chunk[512];
    std::size_t n;
    while ((n = std::fread(chunk, 1, sizeof chunk, file_)) > 0) out.append(chunk, n);
    return out;
  }

 private:
  void stop() {
    if (saved_ < 0) return;
    std::fflush(stderr);
    ::dup2(saved_, 2);
    ::close(saved_);
    saved_ = -1;
  }
  std::FILE* file_;
  int saved_ = -1;
};

// Fresh printer parameters and PostScript settings, no printgraph
// environment; the previous state comes back afterwards.
class PrinterTest : public ::testing::Test {
 protected:
  void SetUp() override {
    vx::install_driver_backends();
    saved_printer_ = *g_printer;
    *g_printer = CurrentPrinterParameters{};
    reset_ps_par();
    for (const char* name :
         {"VX_PRINTGRAPH_METHOD", "VX_PRINT_ORIENTATION", "VX_LASERJET_DPI",
          "VX_PRINTGRAPH_ONEFILE", "VX_POSTSCRIPT_PRINT_COMMAND", "VX_LASERJET_PRINT_COMMAND"}) {
      env_.unset(name);
    }
  }
  void TearDown() override {
    *g_printer = saved_printer_;
    reset_ps_par();
  }

  EnvGuard env_;

 private:
  CurrentPrinterParameters saved_printer_;
};

}  // namespace vx::printer_test
