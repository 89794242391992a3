// Output file names: a run of X characters made unique (mktempx) and a run of
// # characters made into the first free sequence number (mktempseq).  Both
// only make names; whoever opens the file opens it exclusively.
#include "printer/temp_names.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <new>
#include <string>
#include <string_view>

#include "printer/printer.h"

namespace vx {

namespace {

constexpr std::size_t kServiceX = 6;      // X characters the service fills
constexpr std::size_t kMaxCountedX = 10;  // six plus the four counter letters

// Letters and digits of the unique names, and how many names are tried.
constexpr std::string_view kNameLetters =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
constexpr long kNameAttempts = 62L * 62L * 62L;

// Whether a directory entry of that name exists; a link counts as existing
// whatever it points to.
enum class Entry { Absent, Present, Unknown };

Entry entry_of(const char* path) {
  struct stat st;
  if (::lstat(path, &st) == 0) return Entry::Present;
  return errno == ENOENT ? Entry::Absent : Entry::Unknown;
}

// Put the last n - 6 counter letters over the first n - 6 of the n X
// characters that end the template.
void put_counter(char* templ, std::size_t length, std::size_t n) {
  if (n <= kServiceX) return;
  const std::size_t letters = n - kServiceX;
  const auto& counter = g_temp_names.counter;
  for (std::size_t i = 0; i < letters; ++i) {
    templ[length - n + i] = counter[counter.size() - letters + i];
  }
}

// Odometer over A to Z; a carry out of the first letter is lost.
void advance_counter() {
  auto& counter = g_temp_names.counter;
  for (std::size_t i = counter.size(); i-- > 0;) {
    if (counter[i] != 'Z') {
      ++counter[i];
      return;
    }
    counter[i] = 'A';
  }
}

}  // namespace

bool unique_name(char* templ) {
  const std::size_t length = std::strlen(templ);
  if (length < kServiceX ||
      std::string_view(templ + length - kServiceX, kServiceX) != std::string_view("XXXXXX")) {
    templ[0] = '\0';
    return false;
  }
  char* name = templ + length - kServiceX;
  std::uniform_int_distribution<std::size_t> pick(0, kNameLetters.size() - 1);
  for (long attempt = 0; attempt < kNameAttempts; ++attempt) {
    for (std::size_t i = 0; i < kServiceX; ++i) name[i] = kNameLetters[pick(g_temp_names.random)];
    const Entry entry = entry_of(templ);
    if (entry == Entry::Absent) return true;
    if (entry == Entry::Unknown) break;
  }
  templ[0] = '\0';
  return false;
}

char* mktempx_using(char* templ, const UniqueNameService& service) {
  if (templ == nullptr) return nullptr;
  const std::size_t length = std::strlen(templ);
  std::size_t n = 0;
  while (n < kMaxCountedX && n < length && templ[length - 1 - n] == 'X') ++n;

  std::string copy;
  try {
    copy = templ;
  } catch (const std::bad_alloc&) {
    service(templ);
    return templ;
  }

  put_counter(templ, length, n);
  service(templ);
  if (n <= kServiceX || templ[0] != '\0') return templ;

  advance_counter();
  std::memcpy(templ, copy.c_str(), length + 1);
  put_counter(templ, length, n);
  service(templ);
  return templ;
}

char* mktempx(char* templ) { return mktempx_using(templ, unique_name); }

std::string mktempseq(const char* templ, int& seq) {
  if (templ == nullptr) return {};
  const char* hash = std::strchr(templ, '#');
  if (hash == nullptr) return {};
  const std::size_t start = static_cast<std::size_t>(hash - templ);
  const std::size_t k = std::strspn(hash, "#");
  const std::size_t m = k < 5 ? k : 5;
  int limit = 1;
  for (std::size_t i = 0; i < m; ++i) limit *= 10;
  if (seq < 0 || seq >= limit) seq = 0;

  std::string name;
  try {
    name = templ;
  } catch (const std::bad_alloc&) {
    return {};
  }
  // The run as k digits: seq in the last m of them, zeros before.
  int rest = seq;
  for (std::size_t i = k; i-- > 0;) {
    name[start + i] = static_cast<char>('0' + (i >= k - m ? rest % 10 : 0));
    if (i >= k - m) rest /= 10;
  }
  for (;;) {
    std::size_t i = k;
    while (i > 0 && name[start + i - 1] == '9') name[start + --i] = '0';
    if (i == 0) return {};
    ++name[start + i - 1];
    // A name whose status cannot be had counts as free.
    if (entry_of(name.c_str()) != Entry::Present) return name;
  }
}

}  // namespace vx
