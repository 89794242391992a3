// vxhost preview: a picture of a terminal stream or of a LaserJet file.
#include <cstdio>
#include <string>

#include "host/cli/commands.h"
#include "host/client/files.h"
#include "host/client/shown.h"
#include "host/formats/preview_pcl.h"
#include "host/screen/preview_regis.h"

namespace vxhost {

namespace {

constexpr const char* preview_usage =
    "usage: vxhost preview regis IN OUT.png   picture of a terminal stream: graphics and text,\n"
    "                                         the last screen that held anything\n"
    "       vxhost preview pcl IN OUT.png     picture of a LaserJet file's first page at 100 dpi\n";

}  // namespace

// Both kinds of input end as a GreyImage, so one write_png call serves them. A failure to read,
// decode or write prints a message on standard error and returns 1.
int cmd_preview(const Args& args) {
  if (help_asked(args)) return show_help(preview_usage);
  // The size is tested first, so an empty argument list gets the usage error and args[0] is not
  // touched.
  if (args.size() != 3 || (args[0] != "regis" && args[0] != "pcl")) {
    return usage_error(preview_usage);
  }
  const std::string& in = args[1];
  // Messages use this form of the name, while read_whole gets the name as typed.
  const std::string shown_in = shown_bytes(in);
  const std::string& out = args[2];
  std::string bytes, why;
  if (!read_whole(in, bytes, why)) {
    std::fprintf(stderr, "vxhost: %s\n", cannot_read(shown_in, why).c_str());
    return 1;
  }
  GreyImage image;
  if (args[0] == "regis") {
    image = grey_image(render_regis(bytes).whole_shown);
  } else {
    PclPage page;
    std::string error;
    if (!decode_pcl(bytes, page, error)) {
      std::fprintf(stderr, "vxhost: %s: %s\n", shown_in.c_str(), error.c_str());
      return 1;
    }
    // decode_pcl has filled page by now, since a false result returned above.
    image = page_image(page, pcl_preview_factor);
  }
  std::string error;
  if (!write_png(out, image, error)) {
    std::fprintf(stderr, "vxhost: %s\n", error.c_str());
    return 1;
  }
  return 0;
}

}  // namespace vxhost
