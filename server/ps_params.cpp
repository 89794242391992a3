#include "server/ps_params.h"

#include <string>
#include <vector>

#include "printer/params.h"
#include "printer/printer.h"
#include "server/request_reader.h"

namespace vx {

namespace {

// A list: n, then n times (len, len bytes), each kept as a string.  The
// table of lines gets room for n first, so an impossible count is an
// out-of-memory abort (its lines are read and dropped first, as is every
// line after one that cannot be held); the reading stops at end of input.
std::vector<std::string> read_list(RequestReader& in, int& n_out) {
  const std::int32_t n = in.count();
  std::vector<std::string> lines;
  in.room(lines, RequestReader::elements(n));
  for (std::int32_t i = 0; i < n && !in.ended(); ++i) {
    const std::int32_t len = in.count();
    std::string line = in.text(len);
    if (!in.dropping()) lines.push_back(std::move(line));  // within the room
  }
  n_out = static_cast<int>(lines.size());
  return lines;
}

// A string: n, then n bytes.
std::string read_string(RequestReader& in) {
  const std::int32_t n = in.count();
  return in.text(n);
}

struct Matrix {
  std::int32_t n = 0, m = 0;
  std::vector<float> values;
};

Matrix read_matrix(RequestReader& in) {
  Matrix mx;
  mx.n = in.count();
  mx.m = in.count();
  const long total = static_cast<long>(RequestReader::elements(mx.n)) * RequestReader::elements(mx.m);
  mx.values = in.reals(total);
  // Cut short by end of input: the rows that arrived whole.
  if (in.ended() && static_cast<long>(mx.values.size()) < total) {
    mx.n = mx.m > 0 ? static_cast<std::int32_t>(static_cast<long>(mx.values.size()) / mx.m) : 0;
    mx.values.resize(static_cast<std::size_t>(static_cast<long>(mx.n) * RequestReader::elements(mx.m)));
  }
  return mx;
}

void store_list(RequestReader& in, char c3) {
  int n = 0;
  std::vector<std::string> lines = read_list(in, n);
  in.finish();
  switch (c3) {
    case 'p':
      ps_par.prolog = std::move(lines);
      ps_par.n_prolog = n;
      break;
    case 'B':
      ps_par.bu_lines = std::move(lines);
      ps_par.n_bu_lines = n;
      break;
    case 's':
      ps_par.setup_lines = std::move(lines);
      ps_par.n_setup_lines = n;
      break;
    case 'b':
      ps_par.bw_lines = std::move(lines);
      ps_par.n_bw_lines = n;
      break;
    default:
      break;  // read and dropped
  }
}

// A table with one dimension zero and the other not describes values it
// does not hold: it is refused like a negative count, and the table stored
// before it stays.
void store_matrix(RequestReader& in, char c3) {
  Matrix mx = read_matrix(in);
  if ((mx.n == 0) != (mx.m == 0)) in.mark_bad();
  in.finish();
  switch (c3) {
    case 'b':
      ps_par.bcolor = std::move(mx.values);
      ps_par.bcolor_size = mx.m;
      break;
    case 'g':
      ps_par.gcolors = std::move(mx.values);
      ps_par.n_gcolors = mx.n;
      ps_par.gcolor_size = mx.m;
      break;
    case 'i':
      ps_par.icolors = std::move(mx.values);
      ps_par.n_icolors = mx.n;
      ps_par.icolor_size = mx.m;
      break;
    default:
      break;
  }
}

}  // namespace

void serve_ps_param_request(RequestReader& in) {
  const char c2 = in.byte();
  switch (c2) {
    case 'A': {
      const char c3 = in.byte();
      store_list(in, c3);
      break;
    }
    case 'C': {
      std::string s = read_string(in);
      in.finish();
      ps_par.command = std::move(s);
      break;
    }
    case 'F':
      ps_par.reserved = in.word();
      break;
    case 'P':
      ps_par.point_size = in.real();
      break;
    case 'R': {
      // A resolution that cannot be drawn at is ignored.
      const std::int32_t rasters = in.word();
      if (rasters > 0) ps_par.rasters = rasters;
      break;
    }
    case 'Z':
      ps_optchange(in.word());
      break;
    case 'a':
      ps_par.back_col = in.word();
      if (ps_par.bcolor_size > 0 && !ps_par.bcolor.empty()) {
        ps_par.bcolor.clear();
        ps_par.bcolor.shrink_to_fit();
        ps_par.bcolor_size = 0;
      }
      break;
    case 'c': {
      const char c3 = in.byte();
      store_matrix(in, c3);
      break;
    }
    case 'd':
      ps_par.dsc_level = in.word();
      break;
    case 'f': {
      int n = 0;
      std::vector<std::string> names = read_list(in, n);
      in.finish();
      ps_par.fonts = std::move(names);
      ps_par.n_fonts = n;
      ps_par.font_used = alloc_array<char>(n);
      ps_par.font_on_page = alloc_array<char>(n);
      break;
    }
    case 'h':
      ps_par.height = in.real();
      break;
    case 'l': {
      const char c3 = in.byte();
      switch (c3) {
        case 'a': ps_par.append = in.word(); break;
        case 'h': ps_par.horizontal = in.word(); break;
        case 'm': ps_par.maximize = in.word(); break;
        case 'o': ps_par.onefile = in.word(); break;
        default: break;
      }
      break;
    }
    case 'o': {
      std::string s = read_string(in);
      in.finish();
      ps_par.outfile = std::move(s);
      ps_par.outfile_seq = 0;
      break;
    }
    case 'r':
      for (float& v : ps_par.region) v = in.real();
      break;
    case 't': {
      std::string s = read_string(in);
      in.finish();
      ps_par.title = std::move(s);
      break;
    }
    case 'v':
      ps_par.path_limit = in.word();
      break;
    case 'w':
      ps_par.width = in.real();
      break;
    default:
      break;  // nothing more is read
  }
}

}  // namespace vx
