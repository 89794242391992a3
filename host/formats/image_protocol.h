// The picture of vxhost term as the bytes of a terminal's image protocol:
// sixel images, the kitty graphics protocol or iTerm2's inline images,
// optionally wrapped for tmux's passthrough.  The encoder keeps the last
// frame it made, so that a frame after a small change re-sends only what
// changed where the protocol allows it.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "host/formats/png_writer.h"

namespace vxhost {

enum class ImageProtocol { Sixel, Kitty, Iterm2 };

// "sixel", "kitty", "iterm2"; nothing for any other name.
std::optional<ImageProtocol> image_protocol_named(std::string_view name);
const char* image_protocol_name(ImageProtocol protocol);

// Whether this build can draw with the protocol; why not in why.
bool image_protocol_available(ImageProtocol protocol, std::string& why);

// The image id and placement id of the kitty frames (each frame replaces
// the one before), and the id of the graphics query.
constexpr int kitty_image_id = 1;
constexpr int kitty_placement_id = 1;
constexpr int kitty_query_id = 31;
// The most base64 bytes in one kitty chunk.
constexpr std::size_t kitty_chunk = 4096;

// The question whether the terminal draws kitty graphics: a one-pixel
// image that is checked and not kept; the answer is
// "\e_Gi=31;OK\e\\".
std::string kitty_query();

std::string base64(std::span<const std::uint8_t> bytes);
std::string base64(std::string_view bytes);

// One escape sequence made to pass through tmux to the terminal around it:
// "\ePtmux;" the sequence with every escape doubled, "\e\\".
std::string tmux_wrap(std::string_view sequence);

struct FrameOptions {
  ImageProtocol protocol = ImageProtocol::Sixel;
  bool tmux = false;  // wrap every image sequence for tmux's passthrough
};

class FrameEncoder {
 public:
  explicit FrameEncoder(FrameOptions options) : options_(options) {}

  // The bytes that draw image at the cursor (the caller puts the cursor at
  // the upper left first).  whole: every pixel, as the terminal may have
  // lost its picture or a session's last frame must be whole; otherwise
  // only what changed since the last frame where the protocol allows it
  // (sixel), which is empty when nothing changed.  Empty with a message in
  // error when the frame cannot be made.
  std::string frame(const GreyImage& image, bool whole, std::string& error);

  // The terminal's picture is not known any more: the next frame is whole.
  void forget() { shown_.reset(); }
  // The last frame sent everything (or none was sent since forget()).
  bool last_was_whole() const { return last_whole_; }
  const FrameOptions& options() const { return options_; }

 private:
  std::string kitty(const GreyImage& image, std::string& error) const;
  std::string iterm2(const GreyImage& image, std::string& error) const;
  std::string wrapped(std::string_view sequence) const;

  FrameOptions options_;
  std::optional<GreyImage> shown_;  // what the terminal shows after the last frame
  bool last_whole_ = true;
};

}  // namespace vxhost
