// The fixed ReGIS and ANSI texts the terminal device sends.
#pragma once

#include <string_view>

namespace vx::seq {

// Enter ReGIS and move: followed by "[x,y]".
inline constexpr std::string_view kEnterMove = "\033PpP";
// The ReGIS string terminator.
inline constexpr std::string_view kEnd = "\033\\";
// Screen addressing: upper-left x 0, y 479; lower-right x 767 or 799, y 0.
inline constexpr std::string_view kInitVt125 = "\033PpS(A[0,479][767,0])\033\\";
inline constexpr std::string_view kInitVt240 = "\033PpS(A[0,479][799,0])\033\\";
// Erase the text screen and the graphics screen.
inline constexpr std::string_view kErase = "\033[2J\033PpS(E)\033\\";
// Scrolling region back to the whole screen.
inline constexpr std::string_view kWholeScreen = "\033[;r";
// The new-frame prompt drawn at [0,20].
inline constexpr std::string_view kPrompt = "\033PpP[0,20]T(D0S1D0)T'GO?'\033\\";
// Interactive position report request.
inline constexpr std::string_view kReportPosition = "\033PpR(P(I))";

}  // namespace vx::seq
