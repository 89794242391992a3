#!/usr/bin/env bash
# Installs into a temporary prefix, hides the source and build trees in a
# mount namespace of this test alone, and runs the installed programs from
# another folder: they must find the driver and the prolog from their own
# location, and --prolog and --driver must still override.
#   install_test.sh BUILD SOURCE VERSION
set -eu
build=$(cd "$1" && pwd)
src=$(cd "$2" && pwd)
version=$3
source "$(dirname "$0")/common.sh"
make_work vxinstall

prefix=$work/prefix
cmake --install "$build" --prefix "$prefix" >"$work/install.log" || { cat "$work/install.log"; fail "cmake --install"; }
for f in bin/vxregis bin/vxhost share/vxregis/prolog.ps share/man/man1/vxregis.1$gz \
         share/man/man1/vxhost.1$gz share/doc/vxregis/README.md share/doc/vxregis/docs/host-protocol.md \
         share/doc/vxregis/changelog$gz \
         share/doc/vxregis/examples/sample.vxs share/bash-completion/completions/vxhost; do
  [ -f "$prefix/$f" ] || fail "not installed: $f"
done
# Mark the installed prolog, so each document shows which prolog it got.
echo '% the installed prolog' >>"$prefix/share/vxregis/prolog.ps"
printf '%%!PS\n%% the prolog named on the command line\n' >"$work/other.ps"
printf '#!/bin/sh\ntouch "%s/wrapper-ran"\nexec "%s/bin/vxregis" "$@"\n' "$work" "$prefix" >"$work/wrapper"
chmod +x "$work/wrapper"

installed_checks() {
  set -eu
  # The build tree first: it may lie inside the source tree.
  mount -t tmpfs none "$build"
  [ -d "$src" ] && mount -t tmpfs none "$src"
  [ ! -e "$build/vxregis" ] && [ ! -e "$src/data/prolog.ps" ] || fail "the trees are still in reach"
  mkdir "$work/elsewhere"
  cd "$work/elsewhere"
  export PATH=/usr/bin:/bin
  local bin=$prefix/bin

  [ "$("$bin/vxhost" --version)" = "vxhost $version" ] || fail "vxhost --version"
  [ "$("$bin/vxregis" --version)" = "vxregis $version" ] || fail "vxregis --version"
  # Started by a host, the driver ignores the argument: empty input, no output.
  [ -z "$("$bin/vxregis" --version 15</dev/null 16>/dev/null)" ] || fail "vxregis --version under a host"

  "$bin/vxhost" demo out >demo.txt || { cat demo.txt; fail "vxhost demo"; }
  ! grep -q 'not written' demo.txt || { cat demo.txt; fail "vxhost demo left files out"; }
  for f in terminal.regis plot.dgf plot.ps plot.lj replay.ps; do [ -s "out/$f" ] || fail "demo wrote no $f"; done
  grep -q '^% the installed prolog$' out/plot.ps || fail "the demo's document lacks the installed prolog"

  "$bin/vxhost" run --terminal sample.regis "$prefix/share/doc/vxregis/examples/sample.vxs" >run.txt ||
    { cat run.txt; fail "vxhost run"; }
  [ "$(tail -n 1 run.txt)" = "sync: W" ] || { cat run.txt; fail "vxhost run did not reach the end"; }
  grep -q "T't'" sample.regis || fail "vxhost run drew no text"

  "$bin/vxhost" play out/plot.dgf --printgraph postscript --out given.ps --terminal play.regis \
    --prolog "$work/other.ps" --driver "$work/wrapper" || fail "vxhost play with --prolog and --driver"
  grep -q 'the prolog named on the command line' given.ps || fail "--prolog did not override"
  ! grep -q 'the installed prolog' given.ps || fail "--prolog did not override"
  [ -e "$work/wrapper-ran" ] || fail "--driver did not override"

  local completion=$prefix/share/bash-completion/completions/vxhost
  [ "$(bash -c 'source "$1"; COMP_WORDS=("$2" p); COMP_CWORD=1; _vxhost; echo "${COMPREPLY[*]}"' _ "$completion" "$bin/vxhost")" = \
    "play preview" ] || fail "completion of subcommands"
  [ "$(bash -c 'source "$1"; COMP_WORDS=(vxhost play --printgraph ""); COMP_CWORD=3; _vxhost; echo "${COMPREPLY[*]}"' _ "$completion")" = "postscript laserjet pdf svg" ] ||
    fail "completion of an option's values"
}

if [ "$(id -u)" = 0 ]; then ns=(unshare --mount); else ns=(unshare --mount --map-root-user); fi
if ! "${ns[@]}" true 2>/dev/null; then
  echo "skipped: no mount namespace (unshare) to hide the build tree in"
  exit 77
fi
"${ns[@]}" env build="$build" src="$src" work="$work" prefix="$prefix" version="$version" \
  bash -c "$(declare -f fail installed_checks); installed_checks"
