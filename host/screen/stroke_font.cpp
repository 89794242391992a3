#include "host/screen/stroke_font.h"

#include <array>
#include <string_view>

namespace vxhost {

namespace {

// The glyphs on a design grid of x 0..6 and y 0..12 (y up, the base line
// at 3, x-height 8, capitals 12, descenders down to 0).  A polyline is a run
// of points, each a digit for x and a hexadecimal digit for y; blanks
// separate polylines.
constexpr std::array<std::string_view, 95> designs = {
    "",                                          // space
    "3c35 33",                                   // !
    "2c2a 4c4a",                                 // "
    "2b24 4b44 0969 0666",                       // #
    "6b1b0a0817576664535303 3c32",               // $
    "026c 0c1c1b0b0c 5464635354",                // %
    "631a2c3c4a0604134366",                      // &
    "3c39",                                      // '
    "4c2a2543",                                  // (
    "2c4a4523",                                  // )
    "0a66 6a06 3b35",                            // *
    "3a34 0767",                                 // +
    "343322",                                    // ,
    "0767",                                      // -
    "33",                                        // .
    "026c",                                      // /
    "1c5c6b645313040b1c 146b",                   // 0
    "1a3c33 1353",                               // 1
    "0b1c5c6b690363",                            // 2
    "0b1c5c6b695828 586764531304",               // 3
    "535c0666",                                  // 4
    "6c0c08586764531304",                        // 5
    "5c2c0a04135364675808",                      // 6
    "0c6c6b23",                                  // 7
    "18090b1c5c6b69581807041353646758",          // 8
    "6717080b1c5c6b654313",                      // 9
    "38 34",                                     // :
    "38 3422",                                   // ;
    "6b0763",                                    // <
    "0969 0565",                                 // =
    "0b6703",                                    // >
    "0b1c5c6b693735 33",                         // ?
    "5559292555666b5c1c0b041353",                // @
    "030a2c4c6a63 0767",                         // A
    "030c5c6b695808 5867645303",                 // B
    "6b5c1c0b04135364",                          // C
    "030c4c6a654303",                            // D
    "6c0c0363 0848",                             // E
    "6c0c03 0848",                               // F
    "6b5c1c0b041353646737",                      // G
    "030c 636c 0868",                            // H
    "1c5c 3c33 1353",                            // I
    "6c6453130405",                              // J
    "030c 066c 2863",                            // K
    "0c0363",                                    // L
    "030c376c63",                                // M
    "030c636c",                                  // N
    "1c5c6b645313040b1c",                        // O
    "030c5c6b695808",                            // P
    "1c5c6b645313040b1c 3662",                   // Q
    "030c5c6b695808 3863",                       // R
    "6b5c1c0b0918586764531304",                  // S
    "0c6c 3c33",                                 // T
    "0c041353646c",                              // U
    "0c336c",                                    // V
    "0c1337536c",                                // W
    "0c63 036c",                                 // X
    "0c376c 3733",                               // Y
    "0c6c0363",                                  // Z
    "4c2c2343",                                  // [
    "0c62",                                      // backslash
    "2c4c4323",                                  // ]
    "0a3c6a",                                    // ^
    "0161",                                      // _
    "2c4a",                                      // `
    "18586763 66160504135364",                   // a
    "0c03 0718586764531304",                     // b
    "6758180704135364",                          // c
    "6c63 6758180704135364",                     // d
    "066667581807041353",                        // e
    "5c4c3b33 1858",                             // f
    "6758180705145465 6861501001",               // g
    "0c03 0718586763",                           // h
    "3833 3a",                                   // i
    "4841301001 4a",                             // j
    "0c03 0458 2563",                            // k
    "2c3c33 2343",                               // l
    "0803 0718283733 3748586763",                // m
    "0803 0718586763",                           // n
    "185867645313040718",                        // o
    "0800 0718586764531304",                     // p
    "6860 6758180704135364",                     // q
    "0803 06285867",                             // r
    "6818071655645303",                          // s
    "3b344353 1858",                             // t
    "0804135364 6863",                           // u
    "083368",                                    // v
    "0813375368",                                // w
    "0863 0368",                                 // x
    "0804135364 6861501001",                     // y
    "08680363",                                  // z
    "4c3b3827363443",                            // {
    "3c32",                                      // |
    "2c3b3847363423",                            // }
    "091a2a49596a",                              // ~
};

constexpr std::string_view box_design = "030c6c6303";

int hex_digit(char c) { return c <= '9' ? c - '0' : c - 'a' + 10; }

// Design grid to cell: one unit of margin on the left, the base line on
// row 10 of the cell.
GlyphPoint to_cell(char gx, char gy) { return {1 + (gx - '0'), 13 - hex_digit(gy)}; }

}  // namespace

std::vector<std::vector<GlyphPoint>> glyph_strokes(unsigned char c) {
  const std::string_view design = c >= 0x20 && c <= 0x7e ? designs[c - 0x20] : box_design;
  std::vector<std::vector<GlyphPoint>> strokes;
  std::vector<GlyphPoint> stroke;
  for (std::size_t i = 0; i < design.size();) {
    if (design[i] == ' ') {
      if (!stroke.empty()) strokes.push_back(std::move(stroke));
      stroke.clear();
      ++i;
      continue;
    }
    if (i + 1 >= design.size()) break;
    stroke.push_back(to_cell(design[i], design[i + 1]));
    i += 2;
  }
  if (!stroke.empty()) strokes.push_back(std::move(stroke));
  return strokes;
}

}  // namespace vxhost
