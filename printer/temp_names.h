// The pieces of output file naming that tests reach: the counter that
// mktempx puts before the six characters of the unique-name service, and
// mktempx over a service of the caller's choice.
#pragma once

#include <functional>

#include "printer/params.h"

namespace vx {

// A unique-name service: replaces the six X characters at the end of templ
// so that no file of that name exists, or makes templ the empty string and
// returns false when it cannot.
using UniqueNameService = std::function<bool(char* templ)>;

// The service mktempx uses: random letters and digits, tried with lstat.
bool unique_name(char* templ);

// mktempx with the given service in place of unique_name.
char* mktempx_using(char* templ, const UniqueNameService& service);

}  // namespace vx
