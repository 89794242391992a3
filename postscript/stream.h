// The PostScript output stream: one open document, its buffer and a sticky
// error.  Every byte of a document goes through one of these.
#pragma once

#include <string>
#include <string_view>

namespace vx {

class PsStream {
 public:
  enum class Create {
    Normal,     // a name the user gave: created or truncated as usual
    Exclusive,  // a name the driver made: must not exist, never a symbolic link
  };

  PsStream() = default;
  ~PsStream() { close(); }
  PsStream(const PsStream&) = delete;
  PsStream& operator=(const PsStream&) = delete;

  // Open path for writing (truncating).  False when it cannot be opened.
  bool open(const char* path, Create how);
  bool is_open() const { return fd_ >= 0; }

  // Writes are buffered; while the stream is closed they are dropped.
  void put(std::string_view text);
  void put(char c) { put(std::string_view(&c, 1)); }
  [[gnu::format(printf, 2, 3)]] void print(const char* fmt, ...);

  void flush();
  // Throw away everything written so far and start the file again.
  void restart();
  // Flush and close; returns false when any write failed since opening.
  bool close();

 private:
  void write_out();
  void write_bytes(std::string_view bytes);

  int fd_ = -1;
  std::string buffer_;
  bool failed_ = false;
};

}  // namespace vx
