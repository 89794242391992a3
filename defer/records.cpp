// The records of the deferred graphics file.  Every number goes through the
// encoder's free format; each line is written as soon as it is complete.
#include <algorithm>
#include <cstring>
#include <initializer_list>

#include "core/bgrp.h"
#include "core/counts.h"
#include "defer/defer.h"
#include "defer/output.h"
#include "defer/writer_parts.h"
#include "runtime/encode.h"

namespace vx {

namespace deferred {

void end_line() {
  deferred_file.output.line(encbfc, encbfl);
  encoder_reset();
}

void commit() { deferred_file.output.commit(); }

void keyword(const char* word) { encs00(word, static_cast<int>(std::strlen(word)), 0); }

void keyword(const char* word, int n) {
  keyword(word);
  enc_int(n);
}

}  // namespace deferred

namespace {

using deferred::commit;
using deferred::end_line;
using deferred::keyword;
using deferred::writer_on;

void point_record(const char* word, std::span<const float> x, std::span<const float> y, int n) {
  if (!writer_on()) return;
  keyword(word, n);
  end_line();
  const auto count = static_cast<std::size_t>(count_within(n, {x.size(), y.size()}));
  for (std::size_t i = 0; i < count; ++i) {
    enc_real(x[i]);
    enc_real(y[i]);
    end_line();
  }
  commit();
}

// The index of a change when the file records it, 0 otherwise.
int flagged_index(float raw) {
  if (!(raw >= 1.0f && raw < static_cast<float>(deferred::kFlagCount + 1))) return 0;
  const int k = static_cast<int>(raw);
  return cdefer.dfflag[k - 1] != 0 ? k : 0;
}

}  // namespace

void wlinsz(std::span<const float> x, std::span<const float> y, int n) {
  point_record("lines", x, y, n);
}

void wpolyz(std::span<const float> x, std::span<const float> y, int n) {
  point_record("polygon", x, y, n);
}

void wpntsz(std::span<const float> x, std::span<const float> y, int n) {
  point_record("points", x, y, n);
}

void wsegsz(std::span<const float> x1, std::span<const float> y1, std::span<const float> x2,
            std::span<const float> y2, int n) {
  if (!writer_on()) return;
  keyword("segs", n);
  end_line();
  const auto count = static_cast<std::size_t>(count_within(n, {x1.size(), y1.size(), x2.size(), y2.size()}));
  for (std::size_t i = 0; i < count; ++i) {
    enc_real(x1[i]);
    enc_real(y1[i]);
    enc_real(x2[i]);
    enc_real(y2[i]);
    end_line();
  }
  commit();
}

// The string line starts in column 1.  A string longer than the encoder's
// 256-column line keeps its first 256 characters; the count on the keyword
// line stays that of the request.  A newline in the string is written as a
// blank, so that the record keeps its one string line.
void wtextz(float x, float y, const char* text, int n, float adj) {
  if (!writer_on()) return;
  keyword("text");
  enc_real(x);
  enc_real(y);
  enc_real(adj);
  enc_int(n);
  end_line();
  for (int i = 0; text != nullptr && i < n; ++i) {
    const char c = text[i] == '\n' ? ' ' : text[i];
    encs00(&c, 1, 0);
  }
  end_line();
  commit();
}

void wdiffz(std::span<const float> changes, int n) {
  if (!writer_on()) return;
  const auto count = static_cast<std::size_t>(count_within(n, {changes.size()}));
  int recorded = 0;
  for (std::size_t i = 0; i + 1 < count; i += 2)
    if (flagged_index(changes[i]) != 0) ++recorded;
  if (recorded == 0) return;
  keyword("diff", 2 * recorded);
  end_line();
  for (std::size_t i = 0; i + 1 < count; i += 2) {
    const int k = flagged_index(changes[i]);
    if (k == 0) continue;
    enc_int(k);
    enc_real(changes[i + 1]);
    end_line();
  }
  commit();
}

// The whole recorded parameter state.  The count 150 is the record's own
// keyword value, not the number of values that follow.
void amset() {
  if (!writer_on()) return;
  keyword("par", 150);
  end_line();
  for (const deferred::FlagGroup& g : deferred::kFlagGroups) {
    for (int k = g.first; k < g.first + g.count; ++k) {
      if (cdefer.dfflag[k - 1] == 0) continue;
      enc_int(k);
      enc_real(bgrp(k));
      end_line();
    }
  }
  commit();
}

}  // namespace vx
