// A driver initialised with "I" whose terminal is a file, read after each
// reply so that a request's bytes are complete when they are compared.
#pragma once

#include <unistd.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/driver_fixture.h"

namespace vxtest {

class TerminalDrawing : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = scratch_dir();
    path_ = dir_ + "/terminal";
    vxhost::DriverOptions o = driver_options();
    o.terminal = vxhost::TerminalKind::File;
    o.terminal_file = path_;
    d_ = std::make_unique<vxhost::Driver>(o);
    block_ = d_->init();
    output();
  }
  void TearDown() override {
    d_.reset();
    std::remove(path_.c_str());
    ::rmdir(dir_.c_str());
  }
  // The terminal bytes written since the previous call.
  std::string output() {
    const std::string all = read_file(path_);
    std::string fresh = all.substr(seen_);
    seen_ = all.size();
    return fresh;
  }
  void set(std::vector<float> pairs) { ASSERT_EQ(d_->set_params(pairs), 'D'); }

  vxhost::Driver& d() { return *d_; }
  vxhost::Block block_{};

 private:
  std::string dir_, path_;
  std::size_t seen_ = 0;
  std::unique_ptr<vxhost::Driver> d_;
};

}  // namespace vxtest
