#include "pdf/compress.h"

#include <pthread.h>
#include <signal.h>
#include <zlib.h>

#include <algorithm>
#include <new>
#include <utility>

namespace vx {

namespace {

// Workers beside the drawing thread: enough to keep up with it at level 1.
constexpr unsigned kMostWorkers = 3;
// Pieces in hand at once (waiting or being deflated): the memory a long
// page takes beyond its compressed bytes.
constexpr std::size_t kMostInHand = 8;

constexpr int kLevel = 1;

}  // namespace

ContentCompressor::~ContentCompressor() { stop_workers(); }

ContentCompressor::ContentCompressor(ContentCompressor&& other) noexcept {
  *this = std::move(other);
}

ContentCompressor& ContentCompressor::operator=(ContentCompressor&& other) noexcept {
  if (this == &other) return *this;
  stop_workers();
  other.stop_workers();
  piece_ = std::move(other.piece_);
  previous_ = std::move(other.previous_);
  jobs_ = std::move(other.jobs_);
  return *this;
}

namespace {

// One deflate state, made once for all the pieces a thread deflates (its
// window and tables are a quarter of a megabyte).
class PieceDeflater {
 public:
  PieceDeflater() {
    // Raw deflate: the header and checksum are the whole stream's.
    if (deflateInit2(&z_, kLevel, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY) != Z_OK) {
      throw std::bad_alloc();
    }
  }
  ~PieceDeflater() { deflateEnd(&z_); }
  PieceDeflater(const PieceDeflater&) = delete;
  PieceDeflater& operator=(const PieceDeflater&) = delete;
  z_stream& fresh() {
    deflateReset(&z_);
    return z_;
  }

 private:
  z_stream z_{};
};

}  // namespace

void ContentCompressor::deflate_piece(Job& job) {
  thread_local std::unique_ptr<PieceDeflater> mine;
  if (!mine) mine = std::make_unique<PieceDeflater>();
  z_stream& z = mine->fresh();
  if (job.before) {
    const std::string& b = *job.before;
    const std::size_t take = std::min(b.size(), kWindow);
    deflateSetDictionary(&z, reinterpret_cast<const Bytef*>(b.data() + b.size() - take),
                         static_cast<uInt>(take));
  }
  const std::string& in = *job.input;
  job.adler = static_cast<std::uint32_t>(
      adler32(1, reinterpret_cast<const Bytef*>(in.data()), static_cast<uInt>(in.size())));
  job.output.resize(deflateBound(&z, static_cast<uLong>(in.size())) + 16);
  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(in.data()));
  z.avail_in = static_cast<uInt>(in.size());
  z.next_out = reinterpret_cast<Bytef*>(job.output.data());
  z.avail_out = static_cast<uInt>(job.output.size());
  const int r = deflate(&z, job.last ? Z_FINISH : Z_SYNC_FLUSH);
  if (r == Z_STREAM_ERROR || (job.last && r != Z_STREAM_END) || z.avail_in != 0) throw std::bad_alloc();
  job.output.resize(job.output.size() - z.avail_out);
  // The room deflate might have needed goes back: a page holds its
  // compressed bytes only.
  job.output.shrink_to_fit();
  job.size = in.size();
  job.before.reset();
  job.input.reset();
}

void ContentCompressor::work(Shared& shared) {
  std::unique_lock hold(shared.lock);
  for (;;) {
    shared.work.wait(hold, [&] { return shared.stop || !shared.waiting.empty(); });
    if (shared.stop) return;
    Job* job = shared.waiting.front();
    shared.waiting.pop_front();
    hold.unlock();
    bool ok = true;
    try {
      deflate_piece(*job);
    } catch (...) {
      ok = false;
    }
    hold.lock();
    if (!ok) shared.failed = true;
    job->done = true;
    --shared.in_hand;
    shared.done.notify_all();
  }
}

void ContentCompressor::start_workers() {
  shared_ = std::make_unique<Shared>();
  const unsigned cpus = std::thread::hardware_concurrency();
  const unsigned n = std::clamp(cpus > 1 ? cpus - 1 : 1u, 1u, kMostWorkers);
  // The workers start with every signal blocked, so that an interrupt is
  // taken by the drawing thread, whose waits it is meant to end.
  sigset_t all, before;
  sigfillset(&all);
  pthread_sigmask(SIG_BLOCK, &all, &before);
  try {
    for (unsigned i = 0; i < n; ++i) workers_.emplace_back(work, std::ref(*shared_));
  } catch (const std::system_error&) {
    // No thread to be had: the pieces are deflated here instead.
    if (workers_.empty()) shared_.reset();
  }
  pthread_sigmask(SIG_SETMASK, &before, nullptr);
}

void ContentCompressor::stop_workers() {
  if (shared_) {
    {
      const std::lock_guard hold(shared_->lock);
      shared_->stop = true;
      shared_->waiting.clear();
    }
    shared_->work.notify_all();
  }
  for (std::thread& t : workers_) t.join();
  workers_.clear();
  shared_.reset();
}

void ContentCompressor::submit(bool last) {
  auto job = std::make_unique<Job>();
  job->input = std::make_shared<const std::string>(std::move(piece_));
  job->before = std::move(previous_);
  job->last = last;
  previous_ = job->input;
  piece_ = std::string();
  Job* raw = job.get();
  jobs_.push_back(std::move(job));
  // The only piece of a short page is deflated here: it is not worth
  // starting threads for.  So is every piece when no worker could be
  // started.
  if (last && jobs_.size() == 1) {
    deflate_piece(*raw);
    raw->done = true;
    return;
  }
  if (!shared_ && workers_.empty()) start_workers();
  if (!shared_) {
    deflate_piece(*raw);
    raw->done = true;
    return;
  }
  std::unique_lock hold(shared_->lock);
  shared_->waiting.push_back(raw);
  ++shared_->in_hand;
  shared_->work.notify_one();
  // Never more than a few pieces in hand.
  shared_->done.wait(hold, [&] { return shared_->failed || shared_->in_hand <= kMostInHand; });
  if (shared_->failed) throw std::bad_alloc();
}

void ContentCompressor::add(std::string_view bytes) {
  while (!bytes.empty()) {
    if (piece_.capacity() < kPiece) piece_.reserve(kPiece);
    const std::size_t room = kPiece - piece_.size();
    const std::size_t take = std::min(room, bytes.size());
    piece_.append(bytes.substr(0, take));
    bytes.remove_prefix(take);
    if (piece_.size() == kPiece) submit(false);
  }
}

std::string ContentCompressor::finish() {
  submit(true);
  if (shared_) {
    std::unique_lock hold(shared_->lock);
    shared_->done.wait(hold, [&] { return shared_->failed || shared_->in_hand == 0; });
    const bool failed = shared_->failed;
    hold.unlock();
    if (failed) {
      restart();
      throw std::bad_alloc();
    }
  }
  stop_workers();
  std::size_t size = 6;
  for (const auto& j : jobs_) size += j->output.size();
  std::string stream;
  stream.reserve(size);
  // The zlib header: deflate with a 32 KB window, the fastest level.
  stream += '\x78';
  stream += '\x01';
  uLong adler = 1;
  for (const auto& j : jobs_) {
    stream += j->output;
    adler = adler32_combine(adler, j->adler, static_cast<z_off_t>(j->size));
  }
  for (int shift = 24; shift >= 0; shift -= 8) stream += static_cast<char>((adler >> shift) & 0xff);
  jobs_.clear();
  previous_.reset();
  return stream;
}

void ContentCompressor::restart() {
  stop_workers();
  jobs_.clear();
  piece_.clear();
  previous_.reset();
}

}  // namespace vx
