#include "host/formats/png_writer.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>

#if defined(VX_HAVE_PNG)
#include <png.h>
#endif

namespace vxhost {

#if defined(VX_HAVE_PNG)

namespace {

struct FileCloser {
  void operator()(std::FILE* f) const { std::fclose(f); }
};

// libpng reports errors through a callback that must not return; the
// message is kept and control goes back to the writer through setjmp.
void on_png_error(png_structp png, png_const_charp message) {
  auto* error = static_cast<std::string*>(png_get_error_ptr(png));
  if (error != nullptr) *error = message;
  png_longjmp(png, 1);
}

void on_png_warning(png_structp, png_const_charp) {}

bool has_pixels(const GreyImage& image) {
  return image.width > 0 && image.height > 0 &&
         image.pixels.size() == static_cast<std::size_t>(image.width) * static_cast<std::size_t>(image.height);
}

void append_to_string(png_structp png, png_bytep data, png_size_t length) {
  auto* out = static_cast<std::string*>(png_get_io_ptr(png));
  out->append(reinterpret_cast<const char*>(data), length);
}

void flush_nothing(png_structp) {}

// The header and the rows; the caller has set the output and the error
// jump.
void put_picture(png_structp png, png_infop info, const GreyImage& image) {
  png_set_IHDR(png, info, static_cast<png_uint_32>(image.width), static_cast<png_uint_32>(image.height), 8,
               PNG_COLOR_TYPE_GRAY, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  for (int y = 0; y < image.height; ++y) {
    const std::uint8_t* row = image.pixels.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(image.width);
    png_write_row(png, row);
  }
  png_write_end(png, info);
}

// The PNG file of the picture in out, compressed at level (zlib's levels;
// Z_DEFAULT_COMPRESSION is -1).
bool encode_at(const GreyImage& image, int level, std::string& out, std::string& error) {
  out.clear();
  if (!has_pixels(image)) {
    error = "the picture has no pixels";
    return false;
  }
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &error, on_png_error, on_png_warning);
  if (png == nullptr) {
    error = "cannot start the PNG writer";
    return false;
  }
  png_infop info = png_create_info_struct(png);
  // Locals that setjmp must not clobber are all set before this point.
  if (info == nullptr || setjmp(png_jmpbuf(png)) != 0) {
    png_destroy_write_struct(&png, &info);
    if (error.empty()) error = "cannot make the PNG picture";
    out.clear();
    return false;
  }
  png_set_write_fn(png, &out, append_to_string, flush_nothing);
  png_set_compression_level(png, level);
  put_picture(png, info, image);
  png_destroy_write_struct(&png, &info);
  return true;
}

}  // namespace

bool write_png(const std::string& path, const GreyImage& image, std::string& error) {
  std::string bytes;
  if (!encode_at(image, -1, bytes, error)) {
    error = path + ": " + error;
    return false;
  }
  std::unique_ptr<std::FILE, FileCloser> file(std::fopen(path.c_str(), "wb"));
  if (!file) {
    error = "cannot write " + path + ": " + std::strerror(errno);
    return false;
  }
  if (std::fwrite(bytes.data(), 1, bytes.size(), file.get()) != bytes.size() || std::fflush(file.get()) != 0) {
    error = "cannot write " + path + ": " + std::strerror(errno);
    return false;
  }
  return true;
}

// Frames are made many times a second: a quick compression is enough.
bool encode_png(const GreyImage& image, std::string& out, std::string& error) { return encode_at(image, 1, out, error); }

#else

bool write_png(const std::string&, const GreyImage&, std::string& error) {
  error = "this vxhost was built without PNG support (install libpng-dev and rebuild)";
  return false;
}

bool encode_png(const GreyImage&, std::string& out, std::string& error) {
  out.clear();
  error = "this vxhost was built without PNG support (install libpng-dev and rebuild)";
  return false;
}

#endif

}  // namespace vxhost
