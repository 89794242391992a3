#!/usr/bin/env bash
# Installs the Debian package with dpkg -i as on a clean machine, but inside
# a mount namespace of this test alone: /usr, /var and /etc are overlays
# that vanish with it, the source and build trees are hidden, and Ghostscript
# is taken away, since the package only recommends it.  The installed
# vxhost demo must then work from any folder.
#   package_install_test.sh BUILD SOURCE VERSION
set -eu
build=$(cd "$1" && pwd)
src=$(cd "$2" && pwd)
version=$3
source "$(dirname "$0")/common.sh"
[ "$(id -u)" = 0 ] || { echo "skipped: dpkg -i needs root"; exit 77; }
need_tools dpkg dpkg-shlibdeps file unshare
make_work vxdpkg
build_package "$build" "$work/package"

installed_checks() {
  set -eu
  for dir in usr var etc; do
    mkdir -p "$work/$dir.upper" "$work/$dir.work"
    mount -t overlay overlay -o "lowerdir=/$dir,upperdir=$work/$dir.upper,workdir=$work/$dir.work" "/$dir" || exit 77
  done
  mount -t tmpfs none "$build"
  [ -d "$src" ] && mount -t tmpfs none "$src"
  dpkg-query -W vxregis >/dev/null 2>&1 && fail "vxregis is already installed on this machine"
  dpkg -i "$work"/package/vxregis_"$version"_*.deb >"$work/dpkg.log" 2>&1 || { cat "$work/dpkg.log"; fail "dpkg -i"; }
  rm -f /usr/bin/gs
  mkdir "$work/elsewhere"
  cd "$work/elsewhere"
  export PATH=/usr/bin:/bin
  [ "$(vxhost --version)" = "vxhost $version" ] || fail "the installed vxhost --version"
  vxhost demo out >demo.txt || { cat demo.txt; fail "the installed vxhost demo"; }
  grep -q 'plot-ps.png  skipped: Ghostscript (gs) is not installed' demo.txt || { cat demo.txt; fail "gs was not taken away"; }
  [ "$(grep -c 'not written' demo.txt)" = 0 ] || { cat demo.txt; fail "the installed demo left files out"; }
  for f in terminal.png plot.ps plot.lj plot-lj.png replay.ps; do [ -s "out/$f" ] || fail "the installed demo wrote no $f"; done
}

status=0
unshare --mount env build="$build" src="$src" work="$work" version="$version" \
  bash -c "$(declare -f fail installed_checks); installed_checks" || status=$?
[ $status = 77 ] && echo "skipped: no overlay file systems in a mount namespace"
exit $status
