# Shared by the shell tests of this folder; sourced.
fail() { echo "FAIL: $*" >&2; exit 1; }

# Skips the test (status 77) when one of the named programs is missing.
need_tools() {
  local tool
  for tool; do
    command -v "$tool" >/dev/null || { echo "skipped: $tool is not installed"; exit 77; }
  done
}

# A scratch folder in $work, removed when the test ends.
make_work() {
  work=$(mktemp -d "/tmp/$1.XXXXXX")
  trap 'rm -rf "$work"' EXIT
}

# The Debian package of the build folder $1, made in the folder $2.
build_package() {
  cpack -G DEB --config "$1/CPackConfig.cmake" -B "$2" >"$2.log" 2>&1 || { cat "$2.log"; fail "cpack"; }
}

# Manual pages and the changelog are installed compressed when gzip is there.
gz=$(command -v gzip >/dev/null && echo .gz || true)
