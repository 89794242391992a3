// Paper names: sizes in inches and the PCL page size codes.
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

// ISO A and B sizes in millimetres, indexed by the size number 0 to 10.
struct IsoSize {
  int a_width, a_height, b_width, b_height;
};
constexpr IsoSize kIso[] = {
    {841, 1189, 1000, 1414}, {594, 841, 707, 1000}, {420, 594, 500, 707}, {297, 420, 353, 500},
    {210, 297, 250, 353},    {148, 210, 176, 250},  {105, 148, 125, 176}, {74, 105, 88, 125},
    {52, 74, 62, 88},        {37, 52, 44, 62},      {26, 37, 31, 44},
};

// C sizes in inches, indexed by the size number 0 to 7.
struct InchSize {
  double width, height;
};
constexpr InchSize kCSeries[] = {{36, 51.2}, {25.6, 36}, {18, 25.6}, {12.8, 18},
                                 {9, 12.8},  {6.4, 9},   {4.5, 6.4}, {3.2, 4.5}};

struct NamedSize {
  std::string_view name;
  double width, height;
};
// Sizes known by their whole name: the letter sizes, E1, DL and the longer names.
constexpr NamedSize kNamedSizes[] = {
    {"A", 8.5, 11},
    {"B", 11, 17},
    {"C", 17, 22},
    {"D", 22, 34},
    {"E", 34, 44},
    {"F", 28, 40},
    {"E1", 44, 68},
    {"DL", 110 / 25.4, 220 / 25.4},
    {"LEGAL", 8.5, 14},
    {"EXECUTIVE", 7.25, 10.5},
    {"MONARCH", 3.875, 7.5},
    {"COM10", 4.125, 9.5},
    {"COMMERCIAL10", 4.125, 9.5},
    {"COM-10", 4.125, 9.5},
    {"COMMERCIAL 10", 4.125, 9.5},
};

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

bool inches_of(const std::string& n, double& width, double& height) {
  for (const NamedSize& s : kNamedSizes) {
    if (n == s.name) {
      width = s.width;
      height = s.height;
      return true;
    }
  }
  if (n.size() != 2) return false;
  if (n[0] == 'A' || n[0] == 'B') {
    int size = -1;
    if (n[1] >= '0' && n[1] <= '9') size = n[1] - '0';
    if (n[1] == 'a') size = 10;
    if (size < 0) return false;
    const IsoSize& iso = kIso[size];
    width = (n[0] == 'A' ? iso.a_width : iso.b_width) / 25.4;
    height = (n[0] == 'A' ? iso.a_height : iso.b_height) / 25.4;
    return true;
  }
  if (n[0] == 'C' && n[1] >= '0' && n[1] <= '7') {
    width = kCSeries[n[1] - '0'].width;
    height = kCSeries[n[1] - '0'].height;
    return true;
  }
  return false;
}

}  // namespace

int paper_to_inches(const char* name, float& width, float& height) {
  if (name == nullptr) return 0;
  std::string n = normalise(name);
  // The size tables spell the tenth ISO size as "a".
  if (n == "LEDGER") n = "B";
  if (n == "A10") n = "Aa";
  if (n == "B10") n = "Ba";
  double w = 0.0;
  double h = 0.0;
  if (!inches_of(n, w, h)) return 0;
  width = static_cast<float>(w);
  height = static_cast<float>(h);
  return 1;
}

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
