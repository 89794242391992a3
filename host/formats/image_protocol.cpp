/*
 * Turns a grey picture into the bytes of a terminal image protocol. FrameEncoder::frame hands the
 * picture to the encoder of the configured protocol: sixel may send just the difference from
 * shown_, while kitty and iTerm2 send the whole picture every time. Image sequences pass through
 * wrapped, which adds the tmux envelope when the options ask for it. A failed frame leaves shown_
 * and last_whole_ untouched, so the next one is still compared with the picture that was last
 * sent.
 */
#include "host/formats/image_protocol.h"

#include "host/formats/sixel.h"

namespace vxhost {

namespace {

constexpr char esc = '\x1b';

struct NamedProtocol {
  const char* name;
  ImageProtocol protocol;
};
constexpr NamedProtocol protocols[] = {
    {"sixel", ImageProtocol::Sixel}, {"kitty", ImageProtocol::Kitty}, {"iterm2", ImageProtocol::Iterm2}};

// Encodes a real 1 by 1 picture, so the answer comes from the same function that the frames use
// and not from a separate build switch.
bool have_png() {
  std::string out, error;
  GreyImage one{1, 1, {0}};
  return encode_png(one, out, error);
}

}  // namespace

std::optional<ImageProtocol> image_protocol_named(std::string_view name) {
  for (const auto& p : protocols)
    if (name == p.name) return p.protocol;
  return std::nullopt;
}

const char* image_protocol_name(ImageProtocol protocol) {
  for (const auto& p : protocols)
    if (p.protocol == protocol) return p.name;
  return "?";
}

bool image_protocol_available(ImageProtocol protocol, std::string& why) {
  // iTerm2 takes image files only; kitty takes raw pixels as well.
  if (protocol == ImageProtocol::Iterm2 && !have_png()) {
    why = "iTerm2's inline images need PNG pictures, and this vxhost was built without PNG support "
          "(install libpng-dev and rebuild)";
    return false;
  }
  return true;
}

std::string kitty_query() {
  // One pixel of raw RGB, "AAAA" in base64; a=q checks it and keeps nothing.
  return "\x1b_Gi=" + std::to_string(kitty_query_id) + ",s=1,v=1,a=q,t=d,f=24;AAAA\x1b\\";
}

std::string base64(std::span<const std::uint8_t> bytes) {
  static constexpr char digits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  // Each started group of three bytes gives four digits: 4 bytes need (4 + 2) / 3 * 4 = 8.
  out.reserve((bytes.size() + 2) / 3 * 4);
  std::size_t i = 0;
  for (; i + 3 <= bytes.size(); i += 3) {
    const std::uint32_t v = (static_cast<std::uint32_t>(bytes[i]) << 16) | (static_cast<std::uint32_t>(bytes[i + 1]) << 8) |
                            bytes[i + 2];
    out += digits[(v >> 18) & 63];
    out += digits[(v >> 12) & 63];
    out += digits[(v >> 6) & 63];
    out += digits[v & 63];
  }
  // Zero, one or two bytes remain. One byte gives two digits and two '=', two bytes give three
  // digits and one '=': the single byte 0x4D becomes "TQ==".
  const std::size_t left = bytes.size() - i;
  if (left > 0) {
    std::uint32_t v = static_cast<std::uint32_t>(bytes[i]) << 16;
    if (left == 2) v |= static_cast<std::uint32_t>(bytes[i + 1]) << 8;
    out += digits[(v >> 18) & 63];
    out += digits[(v >> 12) & 63];
    out += left == 2 ? digits[(v >> 6) & 63] : '=';
    out += '=';
  }
  return out;
}

std::string base64(std::string_view bytes) {
  return base64(std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()));
}

std::string tmux_wrap(std::string_view sequence) {
  std::string out = "\x1bPtmux;";
  out.reserve(sequence.size() + 16);
  for (const char c : sequence) {
    // An undoubled escape followed by a backslash, as at the end of a kitty chunk, would close the
    // passthrough too early.
    if (c == esc) out += esc;
    out += c;
  }
  out += "\x1b\\";
  return out;
}

std::string FrameEncoder::wrapped(std::string_view sequence) const {
  return options_.tmux ? tmux_wrap(sequence) : std::string(sequence);
}

std::string FrameEncoder::frame(const GreyImage& image, bool whole, std::string& error) {
  std::string out;
  // A difference needs an earlier frame, so the first one and the one after forget() are whole
  // even if the caller did not ask for that.
  const bool by_changes = !whole && options_.protocol == ImageProtocol::Sixel && shown_.has_value();
  switch (options_.protocol) {
    case ImageProtocol::Sixel: {
      const std::string sixel = encode_sixel(image, by_changes ? &*shown_ : nullptr);
      // Nothing must stay nothing: wrapping an empty string would give a non-empty sequence and
      // hide from the test below that no change was found.
      if (!sixel.empty()) out = wrapped(sixel);
      break;
    }
    case ImageProtocol::Kitty:
      out = kitty(image, error);
      break;
    case ImageProtocol::Iterm2:
      out = iterm2(image, error);
      break;
  }
  if (out.empty() && !by_changes) return out;  // a failure: error says why
  // What the terminal shows now; a frame of nothing changed nothing.
  if (!out.empty()) last_whole_ = !by_changes;
  shown_ = image;
  return out;
}

// Prefers PNG and falls back to raw RGB when encoding fails. The fixed i and p make each frame
// replace the former one, q=2 silences the terminal's answers and C=1 leaves the cursor in place.
std::string FrameEncoder::kitty(const GreyImage& image, std::string& error) const {
  std::string keys = "a=T,i=" + std::to_string(kitty_image_id) + ",p=" + std::to_string(kitty_placement_id) + ",q=2,C=1";
  std::string payload;
  std::string png_error;
  if (encode_png(image, payload, png_error)) {
    keys += ",f=100";
  } else if (image.width > 0 && image.height > 0) {
    // Without PNG support: raw RGB, each grey three times.
    keys += ",f=24,s=" + std::to_string(image.width) + ",v=" + std::to_string(image.height);
    payload.reserve(image.pixels.size() * 3);
    for (const std::uint8_t g : image.pixels) payload.append(3, static_cast<char>(g));
  } else {
    error = "the picture has no pixels";
    return {};
  }
  const std::string data = base64(payload);
  // The chunks: the first with every key, the others with m (and q, so
  // that no chunk is answered); all but the last say more follows.
  std::string out;
  // 10000 base64 bytes go out as chunks of 4096, 4096 and 1808, with m=1, m=1 and m=0. The chunk
  // size is a multiple of four, so no base64 group is split. Each chunk is an escape sequence of
  // its own and is therefore wrapped by itself.
  for (std::size_t at = 0; at < data.size() || at == 0; at += kitty_chunk) {
    const bool last = at + kitty_chunk >= data.size();
    std::string chunk = "\x1b_G";
    chunk += at == 0 ? keys + "," : std::string("q=2,");
    chunk += last ? "m=0;" : "m=1;";
    chunk.append(data, at, kitty_chunk);
    chunk += "\x1b\\";
    out += wrapped(chunk);
    if (last) break;
  }
  return out;
}

std::string FrameEncoder::iterm2(const GreyImage& image, std::string& error) const {
  std::string png;
  if (!encode_png(image, png, error)) return {};
  // size counts the PNG bytes before base64. The pixel sizes with preserveAspectRatio=0 ask for
  // exactly the picture's own dimensions.
  const std::string sequence = "\x1b]1337;File=inline=1;size=" + std::to_string(png.size()) +
                               ";width=" + std::to_string(image.width) + "px;height=" + std::to_string(image.height) +
                               "px;preserveAspectRatio=0:" + base64(png) + "\a";
  return wrapped(sequence);
}

}  // namespace vxhost
