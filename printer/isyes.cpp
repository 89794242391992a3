// VX_isyes: whether a setting's text means yes.
#include <string>

#include "printer/printer.h"

namespace vx {

int VX_isyes(const char* s) {
  if (s == nullptr) return 0;
  constexpr std::size_t kLooked = 10;  // characters looked at
  std::string word;
  for (std::size_t i = 0; i < kLooked && s[i] != '\0'; ++i) {
    const char c = s[i];
    word.push_back(c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c);
  }
  return word == "y" || word == "t" || word == "1" || word == "yes" || word == "on" ||
                 word == "true"
             ? 1
             : 0;
}

}  // namespace vx
