/*
 * Reads the prolog file into lines, packs the font and page region into byte strings, and hands
 * them to the driver with the title. A prolog that cannot be opened ends the call before the
 * driver is asked anything.
 */
#include "host/postscript_settings.h"

#include <cstdint>
#include <fstream>
#include <vector>

namespace vxhost {

namespace {

// Four bytes in the machine's own byte order.
void put_int(std::string& body, std::int32_t v) { body.append(reinterpret_cast<const char*>(&v), sizeof v); }
void put_real(std::string& body, float v) { body.append(reinterpret_cast<const char*>(&v), sizeof v); }

}  // namespace

std::string default_prolog_path() { return std::string(VX_SOURCE_DIR) + "/host/prolog.ps"; }

bool send_postscript_settings(Driver& driver, const std::string& prolog_path, const std::string& title,
                              std::string& error) {
  std::ifstream in(prolog_path);
  if (!in) {
    error = "cannot read the PostScript prolog " + prolog_path;
    return false;
  }
  std::vector<std::string> prolog;
  for (std::string line; std::getline(in, line);) prolog.push_back(line);

  std::string fonts;
  put_int(fonts, 1);
  const std::string font = "Helvetica";
  // The length counts the closing zero byte: 9 letters give 10.
  put_int(fonts, static_cast<std::int32_t>(font.size() + 1));
  fonts += font;
  fonts.push_back('\0');

  std::string region;  // points: left, bottom, right, top
  for (const float v : {18.0f, 18.0f, 594.0f, 774.0f}) put_real(region, v);

  // The settings go out in this order, and the first answer other than 'z' keeps the rest from
  // being sent.
  const bool accepted = driver.ps_list('p', prolog) == 'z' && driver.ps_param('f', fonts) == 'z' &&
                        driver.ps_string_param('t', title) == 'z' && driver.ps_param('r', region) == 'z';
  if (!accepted) error = "the driver refused the PostScript settings";
  return accepted;
}

}  // namespace vxhost
