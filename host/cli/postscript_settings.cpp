/*
 * Packs the PostScript settings into the byte bodies that the driver's parameter requests take and
 * sends them one after another over the session. Numbers go as four raw bytes in the machine's own
 * order, with counts and lengths ahead of the data they describe. The first reply other than 'z'
 * ends the sequence, and settings accepted before it are not taken back.
 */
#include "host/cli/postscript_settings.h"

#include <unistd.h>

#include <cstdint>
#include <sstream>

#include "host/client/files.h"

namespace vxhost {

namespace {

void put_int(std::string& body, std::int32_t v) { body.append(reinterpret_cast<const char*>(&v), sizeof v); }
void put_real(std::string& body, float v) { body.append(reinterpret_cast<const char*>(&v), sizeof v); }

bool send_colours(Driver& driver, char which, const ColourTable& table) {
  // An empty table sends nothing and counts as accepted, so the chain of sends goes on.
  if (table.n <= 0) return true;
  std::string body(1, which);
  put_int(body, table.n);
  put_int(body, table.m);
  for (const float v : table.values) put_real(body, v);
  return driver.ps_param('c', body) == 'z';
}

}  // namespace

std::string default_prolog_path() {
  const std::string dir = program_dir();
  // The path is joined with no slash between, so the folder has to come with its trailing one. An
  // empty folder goes straight to the source tree.
  if (!dir.empty()) {
    const std::string installed = dir + "../share/vxregis/prolog.ps";
    if (::access(installed.c_str(), R_OK) == 0) return installed;
  }
  return std::string(VX_SOURCE_DIR) + "/data/prolog.ps";
}

bool send_postscript_settings(Driver& driver, const PostScriptSettings& settings, std::string& error) {
  std::string text, why;
  if (!read_whole(settings.prolog_path, text, why)) {
    error = "cannot read the PostScript prolog " + settings.prolog_path + ": " + why;
    return false;
  }
  std::vector<std::string> prolog;
  std::istringstream in(std::move(text));
  for (std::string line; std::getline(in, line);) prolog.push_back(line);

  std::string fonts;
  put_int(fonts, static_cast<std::int32_t>(settings.fonts.size()));
  for (const std::string& font : settings.fonts) {
    // The length counts the closing NUL: Helvetica has 9 letters and goes out as length 10.
    put_int(fonts, static_cast<std::int32_t>(font.size() + 1));
    fonts += font;
    fonts.push_back('\0');
  }
  std::string region;
  for (const float v : settings.region) put_real(region, v);

  const bool accepted = driver.ps_list('p', prolog) == 'z' && driver.ps_param('f', fonts) == 'z' &&
                        driver.ps_string_param('t', settings.title) == 'z' &&
                        driver.ps_param('r', region) == 'z' &&
                        send_colours(driver, 'g', settings.graphics_colours) &&
                        send_colours(driver, 'i', settings.image_colours);
  if (!accepted) error = "the driver refused the PostScript settings";
  return accepted;
}

}  // namespace vxhost
