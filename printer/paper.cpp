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

// The PCL page size codes; the first entry of a code names it.  The sizes
// the LaserJet can print on are given on the first entry of their code.
struct PageCode {
  std::string_view name;
  int code;
  const char* paper;
  PrintableArea area{};
};
constexpr PageCode kPageCodes[] = {
    {"A", 2, "letter", {2400, 3240, 3180, 2450}},
    {"A4", 26, "A4", {2338, 3449, 3389, 2388}},
    {"C5", 91, "C5"},
    {"DL", 90, "DL"},
    {"LEGAL", 3, "legal", {2400, 4140, 4080, 2450}},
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

const PrintableArea* printable_area(int code) {
  for (const PageCode& p : kPageCodes) {
    if (p.code == code) return p.area.portrait_w > 0 ? &p.area : nullptr;
  }
  return nullptr;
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
