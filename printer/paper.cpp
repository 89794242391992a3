// Paper names and the PCL page size codes.
#include <cstring>
#include <string>
#include <string_view>

#include "printer/printer.h"

namespace vx {

namespace {

// At most this many characters of a paper name are looked at.
constexpr std::size_t kPaperNameMax = 19;

// Upper-case the first characters of the name; "LETTER" is the A size.
std::string normalise(const char* name) {
  std::string n;
  for (std::size_t i = 0; i < kPaperNameMax && name[i] != '\0'; ++i) {
    const char c = name[i];
    n.push_back(c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c);
  }
  if (n == "LETTER") n = "A";
  return n;
}

// The PCL page size codes; the first entry of a code names it.
struct PageCode {
  std::string_view name;
  int code;
  const char* paper;
};
constexpr PageCode kPageCodes[] = {
    {"A", 2, "letter"},
    {"A4", 26, "A4"},
    {"C5", 91, "C5"},
    {"DL", 90, "DL"},
    {"LEGAL", 3, "legal"},
    {"EXECUTIVE", 1, "executive"},
    {"MONARCH", 80, "monarch"},
    {"COM10", 81, "com10"},
    {"COMMERCIAL10", 81, "com10"},
    {"COM-10", 81, "com10"},
    {"COMMERCIAL 10", 81, "com10"},
};

}  // namespace

int paper_to_ljcode(const char* name, int& code) {
  if (name == nullptr) return 0;
  const std::string n = normalise(name);
  for (const PageCode& p : kPageCodes) {
    if (n == p.name) {
      code = p.code;
      return 1;
    }
  }
  return 0;
}

int ljcode_to_paper(int code, char* name) {
  if (name == nullptr) return 0;
  for (const PageCode& p : kPageCodes) {
    if (p.code == code) {
      std::strcpy(name, p.paper);
      return 1;
    }
  }
  return 0;
}

}  // namespace vx
