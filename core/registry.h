// The printgraph methods by name.  The program installs its table once at
// start-up; every routine that knows a method by name looks it up here, and
// every list of the methods (the environment's message, the driver's
// --methods, the default) is read from the installed table.
#pragma once

#include <cstddef>
#include <span>
#include <string_view>

#include "core/device.h"

namespace vx {

// Where a method's printer parameters come from while nothing has set them:
// the host's PostScript settings first when host_settings is set, then the
// environment and the built-in values.
struct MethodDefaults {
  bool host_settings = false;
};

struct Backend {
  const char* name;
  Device& (*device)();  // null: a method known by name that cannot be printed
  // Named in the message for an environment value that matches no method.
  bool suggested = true;
  MethodDefaults defaults{};
};

// How many leading characters a method is matched on: a method word of the
// printgraph option string (PrSetMethod) and the environment's value
// (env_method).  A printgraph names its method whole.
inline constexpr std::size_t kOptionPrefix = 3;
inline constexpr std::size_t kEnvironmentPrefix = 5;

// True when a and b differ within their first n characters (a name that
// ends first differs from a longer one).
constexpr bool differ_within(std::string_view a, std::string_view b, std::size_t n) {
  return a.substr(0, n) != b.substr(0, n);
}

// The rule every table keeps, checked where the table is written
// (static_assert): each name is non-empty and differs from every other in
// its first kOptionPrefix and its first kEnvironmentPrefix characters, so a
// prefix look-up finds at most one method and the table's order does not
// matter to it.  (That the first, the default, can be printed is left to a
// test: whether a function's address is null is not a constant expression
// in every build, the sanitizers' among them.)
constexpr bool methods_well_formed(std::span<const Backend> table) {
  if (table.empty()) return false;
  for (std::size_t i = 0; i < table.size(); ++i) {
    if (table[i].name == nullptr || table[i].name[0] == '\0') return false;
    for (std::size_t j = i + 1; j < table.size(); ++j) {
      if (table[j].name == nullptr) return false;
      if (!differ_within(table[i].name, table[j].name, kOptionPrefix) ||
          !differ_within(table[i].name, table[j].name, kEnvironmentPrefix)) {
        return false;
      }
    }
  }
  return true;
}

// The table stays the caller's; it must outlive every look-up.
void install_backends(std::span<const Backend> table);

// The installed table, in its order.
std::span<const Backend> installed_backends();

// The method used when neither the option string, nor the accessors, nor
// the environment names one: the first of the table.
const char* default_method();

// The first method whose name matches name in its first prefix characters
// (the whole name when prefix is 0); null when none does.
const Backend* find_backend(const char* name, std::size_t prefix = 0);

}  // namespace vx
