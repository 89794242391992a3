// The compressed content of a page: one zlib stream (what /FlateDecode
// reads) made of pieces that are deflated side by side.  The bytes are cut
// into pieces of a fixed size; each piece is deflated on its own with the
// end of the piece before it as its dictionary, and ends on a byte
// boundary (a sync flush), so that the pieces joined in order, between the
// zlib header and the checksum of all the bytes, are one stream.  A page
// of up to one piece is deflated where it is written; a longer one is
// deflated by a few worker threads while the page is still being drawn.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace vx {

class ContentCompressor {
 public:
  ContentCompressor() = default;
  ~ContentCompressor();
  ContentCompressor(const ContentCompressor&) = delete;
  ContentCompressor& operator=(const ContentCompressor&) = delete;
  // A moved compressor has nothing in hand (no piece is being deflated).
  ContentCompressor(ContentCompressor&& other) noexcept;
  ContentCompressor& operator=(ContentCompressor&& other) noexcept;

  // More bytes of the content.
  void add(std::string_view bytes);
  // The whole stream of everything added since the last restart.
  std::string finish();
  // Drop everything (a page abandoned, or the next page).
  void restart();

  static constexpr std::size_t kPiece = 1 << 16;
  static constexpr std::size_t kWindow = 1 << 15;

 private:
  struct Job {
    std::shared_ptr<const std::string> input;
    // The piece before, whose end is this one's dictionary; null for the
    // first.
    std::shared_ptr<const std::string> before;
    std::string output;
    std::uint32_t adler = 1;  // of the input alone
    std::size_t size = 0;     // of the input, which goes once deflated
    bool last = false;
    bool done = false;
  };
  struct Shared {
    std::mutex lock;
    std::condition_variable work;  // a job waits, or the workers are to stop
    std::condition_variable done;  // a job is done
    std::deque<Job*> waiting;
    std::size_t in_hand = 0;  // submitted, not yet done
    bool stop = false;
    bool failed = false;
  };

  void submit(bool last);
  void start_workers();
  void stop_workers();
  static void work(Shared& shared);
  static void deflate_piece(Job& job);

  std::string piece_;
  std::shared_ptr<const std::string> previous_;  // the piece before piece_
  std::vector<std::unique_ptr<Job>> jobs_;  // in order
  std::unique_ptr<Shared> shared_;
  std::vector<std::thread> workers_;
};

}  // namespace vx
