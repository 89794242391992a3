// Reading back what vxhost term sent a terminal: tmux passthrough
// unwrapped, kitty graphics transmissions reassembled from their chunks,
// iTerm2 inline images, base64 and PNG decoded, sixel images painted onto
// the picture before them.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "host/formats/png_writer.h"
#include "host/formats/sixel.h"

namespace vxtest {

struct Unwrapped {
  std::string stream;      // every "\ePtmux;...\e\\" replaced by the sequence it carries
  std::string outside;     // the stream without them
  std::size_t wrapped = 0;  // how many there were
  bool well_formed = true;  // each ended, and no lone escape inside
};
Unwrapped tmux_unwrap(std::string_view stream);

// Strict base64 (padding included); nothing on any other byte.
std::optional<std::string> from_base64(std::string_view text);

// A PNG file's picture in grey; nothing when it is no PNG file.
std::optional<vxhost::GreyImage> decode_png(std::string_view file);

struct KittyImage {
  std::string keys;             // the first chunk's keys
  std::vector<std::string> later_keys;  // the keys of the chunks after it
  std::size_t largest_chunk = 0;  // base64 bytes
  bool ended = false;           // the last chunk said m=0
  std::string payload;          // decoded
  bool payload_ok = true;       // the base64 was well formed
};
// The transmissions in a stream, in order (the graphics query, a=q, left
// out).
std::vector<KittyImage> kitty_images(std::string_view stream);
// The picture of a transmission: PNG (f=100) or raw RGB (f=24, grey when
// the three are equal).
std::optional<vxhost::GreyImage> kitty_picture(const KittyImage& image);

struct Iterm2Image {
  std::string arguments;  // between "File=" and ':'
  std::string file;       // decoded
  bool file_ok = true;
};
std::vector<Iterm2Image> iterm2_images(std::string_view stream);

// The sixel image painted onto picture (lit: brighter than half), pixels
// the image leaves unpainted kept.
void paint(vxhost::Screen& picture, const vxhost::SixelImage& image);
// The sixel image's greys (from its registers' percent), pixels the image
// leaves unpainted kept from picture.
void paint(vxhost::GreyImage& picture, const vxhost::SixelImage& image);

}  // namespace vxtest
