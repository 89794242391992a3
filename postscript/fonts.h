// The host's font list as the document writer uses it.
#pragma once

namespace vx {

// Number of fonts usable from ps_par, with both flag arrays sized to match.
int ps_font_count();
void ps_clear_font_flags(bool used, bool on_page);

}  // namespace vx
