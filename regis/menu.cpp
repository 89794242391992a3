// Menus: a numbered list on the terminal, answered by number or by text
// from the controlling terminal (standard input when it cannot be opened).
#include <fcntl.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "regis/input.h"
#include "regis/terminal.h"

namespace vx {

namespace {

constexpr std::size_t kAnswerBuffer = 80;
constexpr std::string_view kHelp = "Enter an item from the menu, or 0 to exit\n";

// The stream the answers come from; closed again if it was opened here.
class AnswerInput {
 public:
  AnswerInput() : fd_(::open("/dev/tty", O_RDONLY | O_CLOEXEC)), owned_(fd_ >= 0) {
    if (!owned_) fd_ = kTerminalIn;
  }
  ~AnswerInput() {
    if (owned_) ::close(fd_);
  }
  AnswerInput(const AnswerInput&) = delete;
  AnswerInput& operator=(const AnswerInput&) = delete;
  int fd() const { return fd_; }

 private:
  int fd_;
  bool owned_;
};

const char* item_text(std::span<const char* const> items, int k) {
  const char* s = static_cast<std::size_t>(k) < items.size() ? items[static_cast<std::size_t>(k)]
                                                               : nullptr;
  return s != nullptr ? s : "";
}

}  // namespace

int zmenuz(std::span<const char* const> items, int n) {
  const AnswerInput input;
  const int last = n - 1;

  TermText listing;
  listing.put(item_text(items, 0)).put('\n');
  for (int k = 1; k <= last; ++k) listing.num(k).put(": ").put(item_text(items, k)).put('\n');
  listing.send();

  std::array<char, kAnswerBuffer> answer{};
  for (;;) {
    term_write("Selection: ");
    if (term_read_line(input.fd(), answer) < 0) return 0;

    // A leading number chooses by number.
    char* end = nullptr;
    errno = 0;
    const long number = std::strtol(answer.data(), &end, 10);
    if (end != answer.data()) {
      if (number >= 0 && number <= last) return static_cast<int>(number);
      term_write(kHelp);
      continue;
    }
    // Otherwise the line up to its newline must equal an item's text.
    char* newline = std::strchr(answer.data(), '\n');
    if (newline != nullptr) *newline = '\0';
    for (int k = 1; k <= last; ++k) {
      if (std::strcmp(answer.data(), item_text(items, k)) == 0) return k;
    }
    term_write(kHelp);
  }
}

}  // namespace vx
