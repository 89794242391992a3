/*
 * Turns the bytes sent to a terminal back into pictures that a test can compare. A stream wrapped
 * for tmux goes through tmux_unwrap() first, and the result can be given to kitty_images() or
 * iterm2_images(), which collect the transmissions and decode their base64. kitty_picture() and
 * decode_png() then make grey pictures of the decoded bytes. Malformed input shows in flags or as
 * an empty optional. The paint() functions work on sixel images that are already decoded and lay
 * them over an earlier picture.
 */
#include "support/image_frames.h"

#if defined(VX_HAVE_PNG)
#include <png.h>
#endif

#include <algorithm>
#include <cstdlib>

namespace vxtest {

namespace {

constexpr char esc = '\x1b';

// The value of one key in a comma-separated list, empty when the key is absent; the first match
// wins. With "a=T,f=100" and key "f", the first item "a=T" does not match, the next starts at 4,
// and "100" is returned.
std::string key_value(const std::string& keys, const std::string& key) {
  std::size_t at = 0;
  while (at <= keys.size()) {
    // For the last item find() gives npos, which min() turns into the end of the list; at then
    // becomes size + 1 and the loop stops.
    const std::size_t end = std::min(keys.find(',', at), keys.size());
    const std::string_view kv = std::string_view(keys).substr(at, end - at);
    if (kv.size() > key.size() && kv.substr(0, key.size()) == key && kv[key.size()] == '=')
      return std::string(kv.substr(key.size() + 1));
    at = end + 1;
  }
  return {};
}

}  // namespace

Unwrapped tmux_unwrap(std::string_view s) {
  Unwrapped u;
  const std::string_view intro = "\x1bPtmux;";
  std::size_t i = 0;
  while (i < s.size()) {
    const std::size_t at = s.find(intro, i);
    if (at == std::string_view::npos) {
      u.stream.append(s.substr(i));
      u.outside.append(s.substr(i));
      break;
    }
    u.stream.append(s.substr(i, at - i));
    u.outside.append(s.substr(i, at - i));
    ++u.wrapped;
    std::size_t k = at + intro.size();
    bool ended = false;
    while (k < s.size()) {
      if (s[k] == esc && k + 1 < s.size() && s[k + 1] == esc) {
        u.stream += esc;
        k += 2;
      } else if (s[k] == esc && k + 1 < s.size() && s[k + 1] == '\\') {
        k += 2;
        ended = true;
        break;
      } else if (s[k] == esc) {
        // A lone escape is dropped from the stream and the wrapper is read on, so one mistake does
        // not hide what follows.
        u.well_formed = false;
        ++k;
      } else {
        u.stream += s[k++];
      }
    }
    // The input ran out inside the wrapper: what it carried so far stays in stream, but the result
    // is marked.
    if (!ended) u.well_formed = false;
    i = k;
  }
  return u;
}

std::optional<std::string> from_base64(std::string_view text) {
  if (text.size() % 4 != 0) return std::nullopt;
  auto value = [](char c) -> int {
    if (c >= 'A' && c <= 'Z') return c - 'A';
    if (c >= 'a' && c <= 'z') return c - 'a' + 26;
    if (c >= '0' && c <= '9') return c - '0' + 52;
    if (c == '+') return 62;
    if (c == '/') return 63;
    return -1;
  };
  std::string out;
  for (std::size_t i = 0; i < text.size(); i += 4) {
    const bool last = i + 4 == text.size();
    // Padding is accepted in the last group of four alone; elsewhere '=' has no value and the text
    // is refused. "TQ==" has pad 2: T is 19 and Q is 16, the padded places count as 0, and the top
    // byte of the 24 bits is 77, 'M', the one byte put out.
    const int pad = last ? (text[i + 3] == '=') + (text[i + 2] == '=') : 0;
    // One '=' must stand in the fourth place; this refuses a group such as "TQ=A".
    if (pad == 1 && text[i + 2] == '=') return std::nullopt;
    std::uint32_t v = 0;
    for (int k = 0; k < 4; ++k) {
      const char c = text[i + static_cast<std::size_t>(k)];
      const int d = k >= 4 - pad ? 0 : value(c);
      if (d < 0) return std::nullopt;
      v = (v << 6) | static_cast<std::uint32_t>(d);
    }
    out += static_cast<char>((v >> 16) & 0xff);
    if (pad < 2) out += static_cast<char>((v >> 8) & 0xff);
    if (pad < 1) out += static_cast<char>(v & 0xff);
  }
  return out;
}

std::optional<vxhost::GreyImage> decode_png(std::string_view file) {
#if !defined(VX_HAVE_PNG)
  (void)file;
  return std::nullopt;
#else
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (png_image_begin_read_from_memory(&image, file.data(), file.size()) == 0) return std::nullopt;
  // PNG_IMAGE_SIZE below depends on the format, so the format is set first; grey takes one byte a
  // pixel.
  image.format = PNG_FORMAT_GRAY;
  vxhost::GreyImage grey;
  grey.width = static_cast<int>(image.width);
  grey.height = static_cast<int>(image.height);
  grey.pixels.resize(PNG_IMAGE_SIZE(image));
  // Grey without any change of gamma: the levels as they were written.
  const bool read = png_image_finish_read(&image, nullptr, grey.pixels.data(), 0, nullptr) != 0;
  png_image_free(&image);
  if (!read) return std::nullopt;
  return grey;
#endif
}

std::vector<KittyImage> kitty_images(std::string_view s) {
  std::vector<KittyImage> found;
  bool open = false;
  std::string data;
  for (std::size_t at = s.find("\x1b_G"); at != std::string_view::npos; at = s.find("\x1b_G", at + 3)) {
    const std::size_t end = s.find("\x1b\\", at);
    // A sequence without its end stops the scan. An image begun before it stays in the result with
    // ended false and its payload still empty.
    if (end == std::string_view::npos) break;
    const std::string_view body = s.substr(at + 3, end - at - 3);
    const std::size_t semi = body.find(';');
    const std::string keys(body.substr(0, semi));
    // Without a semicolon the whole body is keys and the chunk is empty.
    const std::string_view chunk = semi == std::string_view::npos ? std::string_view() : body.substr(semi + 1);
    if (!open) {
      found.emplace_back();
      found.back().keys = keys;
      data.clear();
      open = true;
    } else {
      found.back().later_keys.push_back(keys);
    }
    KittyImage& image = found.back();
    image.largest_chunk = std::max(image.largest_chunk, chunk.size());
    data.append(chunk);
    // A chunk with m=1 announces another; m=0 or no m at all closes the transmission. The base64
    // is decoded here, once the chunks are joined, because padding is valid only at the very end.
    if (key_value(keys, "m") != "1") {
      image.ended = true;
      const auto decoded = from_base64(data);
      image.payload_ok = decoded.has_value();
      if (decoded) image.payload = *decoded;
      open = false;
      // A query is removed after its last chunk and not at its first, so that its later chunks are
      // not taken for a new image.
      if (key_value(image.keys, "a") == "q") found.pop_back();
    }
  }
  return found;
}

std::optional<vxhost::GreyImage> kitty_picture(const KittyImage& image) {
  const std::string f = key_value(image.keys, "f");
  if (f == "100") return decode_png(image.payload);
  if (f != "24") return std::nullopt;
  vxhost::GreyImage grey;
  grey.width = std::atoi(key_value(image.keys, "s").c_str());
  grey.height = std::atoi(key_value(image.keys, "v").c_str());
  const std::size_t n = static_cast<std::size_t>(grey.width) * static_cast<std::size_t>(grey.height);
  // An absent or unreadable size reads as 0 and is refused here. For s=2 and v=3 the payload must
  // be exactly 18 bytes, which keeps the loop below within it.
  if (grey.width <= 0 || grey.height <= 0 || image.payload.size() != 3 * n) return std::nullopt;
  for (std::size_t k = 0; k < n; ++k) {
    const auto* p = reinterpret_cast<const std::uint8_t*>(image.payload.data()) + 3 * k;
    if (p[0] != p[1] || p[1] != p[2]) return std::nullopt;
    grey.pixels.push_back(p[0]);
  }
  return grey;
}

std::vector<Iterm2Image> iterm2_images(std::string_view s) {
  std::vector<Iterm2Image> found;
  const std::string_view intro = "\x1b]1337;File=";
  for (std::size_t at = s.find(intro); at != std::string_view::npos; at = s.find(intro, at + intro.size())) {
    const std::size_t colon = s.find(':', at);
    const std::size_t bel = s.find('\a', at);
    // The arguments end at the first colon and the base64 at the bell, so the colon must come
    // first; otherwise the scan stops with the images found so far.
    if (colon == std::string_view::npos || bel == std::string_view::npos || bel < colon) break;
    Iterm2Image image;
    image.arguments = std::string(s.substr(at + intro.size(), colon - at - intro.size()));
    const auto decoded = from_base64(s.substr(colon + 1, bel - colon - 1));
    image.file_ok = decoded.has_value();
    if (decoded) image.file = *decoded;
    found.push_back(std::move(image));
  }
  return found;
}

// The register of the default map's white, which every lit pixel of the
// streams painted so is written with.
constexpr std::uint8_t white_register = 3;

// Only the area common to both is touched, from the top left. The two may differ in width, so each
// index is computed with its own row length.
void paint(vxhost::Screen& picture, const vxhost::SixelImage& image) {
  for (int y = 0; y < std::min(picture.height, image.height); ++y)
    for (int x = 0; x < std::min(picture.width, image.width); ++x) {
      const std::size_t k = static_cast<std::size_t>(y) * static_cast<std::size_t>(image.width) + static_cast<std::size_t>(x);
      if (image.pixels[k] >= 0)
        picture.pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(picture.width) + static_cast<std::size_t>(x)] =
            image.lit(x, y) ? white_register : picture.background;
    }
}

void paint(vxhost::GreyImage& picture, const vxhost::SixelImage& image) {
  for (int y = 0; y < std::min(picture.height, image.height); ++y)
    for (int x = 0; x < std::min(picture.width, image.width); ++x) {
      const int c = image.pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(image.width) + static_cast<std::size_t>(x)];
      // A register's first component, a percentage, is scaled to 0..255 with rounding: 50 gives
      // (12750 + 50) / 100 = 128, and 100 gives 255. The other components are not looked at, which
      // suits grey registers.
      if (c >= 0)
        picture.pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(picture.width) + static_cast<std::size_t>(x)] =
            static_cast<std::uint8_t>((image.colours[static_cast<std::size_t>(c)][0] * 255 + 50) / 100);
    }
}

}  // namespace vxtest
