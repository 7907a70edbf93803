#!/bin/sh
# The Debian package: cpack builds it from the build tree; lintian finds no
# error and no warning in it; dpkg installs it into a scratch root (its own package database, so the machine stays as it
# is), the installed pellux assembles an example exactly as the built one
# does, the man page is where man finds it, and dpkg removes it all again.
#
# usage: package.sh BUILD_DIR BUILT_PELLUX EXAMPLE.asm PROJECT_VERSION
set -eu
# dpkg runs ldconfig and start-stop-daemon from the sbin folders, which an
# ordinary user's PATH leaves out.
PATH=$PATH:/usr/local/sbin:/usr/sbin:/sbin
build=$1 built=$(realpath "$2") example=$3 project_version=$4
skip() { echo "SKIP: $*"; [ -z "${PELLUX_REQUIRE_ALL:-}" ] || { echo "FAIL: PELLUX_REQUIRE_ALL is set"; exit 1; }; exit 77; }
for tool in cpack dpkg dpkg-deb dpkg-query lintian; do
  command -v "$tool" >/dev/null 2>&1 || skip "$tool is not installed"
done
fail() { echo "FAIL: $*"; exit 1; }

scratch=$(mktemp -d "${TMPDIR:-/tmp}/pellux-deb.XXXXXX")
trap 'rm -rf "$scratch"' EXIT INT TERM

cpack -G DEB -B "$scratch/out" --config "$build/CPackConfig.cmake" >"$scratch/cpack.log" 2>&1 ||
  { cat "$scratch/cpack.log"; fail "cpack did not build the package"; }
set -- "$scratch"/out/pellux_*.deb
[ -f "$1" ] || fail "no pellux_*.deb in $scratch/out"
deb=$1

# Debian's checks: the man page and changelog compressed, a copyright
# file, a maintainer one can write to, and so on. Its information tags
# (hardening flags left to the build) are not asked for.
lintian --fail-on error,warning "$deb" >"$scratch/lintian.log" 2>"$scratch/lintian.err" ||
  { cat "$scratch/lintian.log" "$scratch/lintian.err"; fail "lintian reports the above"; }
grep '^[EW]: ' "$scratch/lintian.log" && fail "lintian reports the above"

# The package holds the program, its man page and the documents Debian
# asks for, in the usual places.
dpkg-deb -c "$deb" | awk '{print $NF}' >"$scratch/contents"
for path in ./usr/bin/pellux ./usr/share/man/man1/pellux.1.gz ./usr/share/doc/pellux/copyright \
  ./usr/share/doc/pellux/changelog.gz; do
  grep -qx "$path" "$scratch/contents" || fail "$path is not in the package"
done
[ "$(dpkg-deb -f "$deb" Package)" = pellux ] || fail "the package is not named pellux"
[ "$(dpkg-deb -f "$deb" Version)" = "$project_version" ] ||
  fail "the package has version $(dpkg-deb -f "$deb" Version), the project $project_version"

# Every dependency is a package of this machine, new enough: a real
# `dpkg -i` would install it without complaint.
dpkg-deb -f "$deb" Depends | tr ',' '\n' | while read -r name relation version; do
  [ -n "$name" ] || continue
  have=$(dpkg-query -W -f '${Version}' "$name" 2>/dev/null) || fail "dependency $name is not installed"
  if [ -n "${relation:-}" ]; then
    relation=${relation#(} version=${version%)}
    dpkg --compare-versions "$have" "$relation" "$version" ||
      fail "dependency $name $relation $version, the machine has $have"
  fi
done

root=$scratch/root
mkdir -p "$root/var/lib/dpkg/info" "$root/var/lib/dpkg/updates"
: >"$root/var/lib/dpkg/status"
: >"$root/var/lib/dpkg/available"
# The scratch database knows no libraries, hence --force-depends; the
# path-include undoes a machine's path-exclude (such as man pages dropped).
dpkg --root="$root" --force-not-root --force-depends --path-include='/usr/*' -i "$deb" >"$scratch/dpkg.log" 2>&1 ||
  { cat "$scratch/dpkg.log"; fail "dpkg -i failed"; }
[ "$(dpkg --root="$root" -s pellux | sed -n 's/^Status: //p')" = "install ok installed" ] ||
  fail "dpkg does not list pellux as installed"

installed=$root/usr/bin/pellux
[ -x "$installed" ] || fail "the installed pellux is not executable"
# --version gives MAJOR.MINOR of the project's version.
[ "$("$installed" --version)" = "pellux ${project_version%.*}" ] ||
  fail "the installed pellux gives the version: $("$installed" --version)"

# The installed program makes the same files as the one just built.
for who in installed built; do
  mkdir "$scratch/$who"
  cp "$example" "$scratch/$who/prog.asm"
  eval "program=\$$who"
  status=0
  (cd "$scratch/$who" && SOURCE_DATE_EPOCH=0 exec "$program" prog >console 2>&1 </dev/null) || status=$?
  [ "$status" -eq 0 ] || fail "the $who pellux ended with status $status"
done
for file in prog.lst prog.hex console; do
  cmp -s "$scratch/installed/$file" "$scratch/built/$file" || fail "$file of the installed pellux differs"
done
grep -q '^:00[0-9A-F]\{4\}01[0-9A-F]\{2\}.$' "$scratch/installed/prog.hex" || fail "the HEX file has no end record"

gzip -dc "$root/usr/share/man/man1/pellux.1.gz" | cmp -s - "$(dirname "$0")/../../man/pellux.1" ||
  fail "the installed man page is not man/pellux.1"
# The changelog's latest entry is this version.
gzip -dc "$root/usr/share/doc/pellux/changelog.gz" | head -n 1 | grep -qF "pellux ($project_version) " ||
  fail "the changelog does not begin with version $project_version"
if command -v man >/dev/null 2>&1; then
  LC_ALL=C.UTF-8 MANWIDTH=80 man -M "$root/usr/share/man" pellux 2>/dev/null | grep -q 'cross-assembler for the Intel 8080' ||
    fail "man does not find the installed page"
fi

dpkg --root="$root" --force-not-root --force-depends -r pellux >"$scratch/dpkg.log" 2>&1 ||
  { cat "$scratch/dpkg.log"; fail "dpkg -r failed"; }
[ ! -e "$installed" ] && [ ! -e "$root/usr/share/man/man1/pellux.1.gz" ] && [ ! -e "$root/usr/share/doc/pellux" ] ||
  fail "dpkg -r left files behind"
echo "ok: $(basename "$deb") installs, runs and removes cleanly"
