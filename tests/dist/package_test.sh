#!/usr/bin/env bash
# Builds the Debian package from a finished build, lists its contents and
# dependencies, and runs the programs of the unpacked package.
#   package_test.sh BUILD VERSION
set -eu
build=$(cd "$1" && pwd)
version=$2
source "$(dirname "$0")/common.sh"
need_tools dpkg-deb dpkg-shlibdeps file
make_work vxpackage
build_package "$build" "$work/package"
debs=("$work"/package/*.deb)
[ ${#debs[@]} = 1 ] && [ -f "${debs[0]}" ] || fail "cpack made no single package: ${debs[*]}"
deb=${debs[0]}
[ "$(basename "$deb")" = "vxregis_${version}_$(dpkg --print-architecture).deb" ] || fail "package name $deb"

dpkg-deb -c "$deb" | awk '{print $NF}' >"$work/contents"
for f in ./usr/bin/vxregis ./usr/bin/vxhost ./usr/share/vxregis/prolog.ps \
         ./usr/share/man/man1/vxregis.1$gz ./usr/share/man/man1/vxhost.1$gz \
         ./usr/share/doc/vxregis/README.md ./usr/share/doc/vxregis/docs/host-protocol.md \
         ./usr/share/doc/vxregis/changelog$gz \
         ./usr/share/doc/vxregis/examples/sample.vxs ./usr/share/bash-completion/completions/vxhost; do
  grep -qx -- "$f" "$work/contents" || { cat "$work/contents"; fail "not in the package: $f"; }
done
! grep -q -- '^\./usr/local\|_CPack\|/build' "$work/contents" || fail "stray paths in the package"

[ "$(dpkg-deb -f "$deb" Package)" = vxregis ] || fail "Package field"
[ "$(dpkg-deb -f "$deb" Version)" = "$version" ] || fail "Version field"
depends=$(dpkg-deb -f "$deb" Depends)
for lib in libc6 libstdc++6; do
  [[ ", $depends" == *", $lib "* ]] || fail "Depends lacks $lib: $depends"
done
if ldd "$build/vxhost" | grep -q libpng; then
  [[ $depends == *libpng* ]] || fail "vxhost uses libpng but Depends lacks it: $depends"
fi
[[ $depends != *ghostscript* ]] || fail "Ghostscript is required, not recommended: $depends"
[ "$(dpkg-deb -f "$deb" Recommends)" = ghostscript ] || fail "Recommends field"

dpkg-deb -x "$deb" "$work/root"
# The compressed pages are the built ones, with no name or time in their
# gzip headers; the changelog's newest entry is this version.
if [ -n "$gz" ]; then
  for page in vxregis vxhost; do
    packed=$work/root/usr/share/man/man1/$page.1.gz
    cmp -s <(gzip -dc "$packed") "$build/man/$page.1" || fail "$page.1.gz is not the built page"
    [ "$(od -An -tx1 -j3 -N5 "$packed" | tr -d ' ')" = 0000000000 ] || fail "$page.1.gz carries a name or a time"
  done
  changelog=$(gzip -dc "$work/root/usr/share/doc/vxregis/changelog.gz")
else
  changelog=$(cat "$work/root/usr/share/doc/vxregis/changelog")
fi
[[ $changelog == "vxregis ($version) "* ]] || fail "the changelog does not begin with version $version: ${changelog%%$'\n'*}"
echo '% the packaged prolog' >>"$work/root/usr/share/vxregis/prolog.ps"
mkdir "$work/elsewhere"
cd "$work/elsewhere"
"$work/root/usr/bin/vxhost" demo out >demo.txt || { cat demo.txt; fail "the packaged vxhost demo"; }
! grep -q 'not written' demo.txt || { cat demo.txt; fail "the packaged demo left files out"; }
grep -q '^% the packaged prolog$' out/plot.ps || fail "the packaged vxhost did not use the packaged prolog"
