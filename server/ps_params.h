// The printgraph parameter requests ("z" "p"): one field group of ps_par.
#pragma once

namespace vx {

class RequestReader;

// Reads c2 and its body and stores the value; the caller replies "z".
void serve_ps_param_request(RequestReader& in);

}  // namespace vx
