#!/usr/bin/env bash
# The manual pages format without a warning, carry the build's version, and
# vxregis(1) names every environment variable the driver reads.
#   manpages_test.sh BUILD SOURCE VERSION
set -eu
build=$1 src=$2 version=$3
source "$(dirname "$0")/common.sh"
need_tools groff
for page in vxregis vxhost; do
  file=$build/man/$page.1
  warnings=$(groff -man -ww -z "$file" 2>&1) || fail "groff failed on $page.1: $warnings"
  [ -z "$warnings" ] || fail "groff warns on $page.1: $warnings"
  grep -q "^\.TH ${page^^} 1 .*\"vxregis $version\"" "$file" || fail "$page.1 does not carry version $version"
done
names=$(cd "$src" && grep -rhoE 'getenv\("[A-Z_]+"\)' core regis graphics dpylist defer printer postscript laserjet runtime |
        sed -E 's/getenv\("(.*)"\)/\1/' | sort -u)
[ -n "$names" ] || fail "found no environment variables in the driver's sources"
environment=$(sed -n '/^\.SH ENVIRONMENT/,/^\.SH /p' "$build/man/vxregis.1")
for name in $names; do
  grep -q "$name" <<<"$environment" || fail "vxregis.1 does not describe $name"
done
