#!/usr/bin/env bash
# Installs the build into a fresh prefix and uses it: the installed folia-tool checks the
# installed demo (also after the prefix was moved) and runs the installed sample page-list
# component, the go-file names the demo, and with the reader built, the desktop finds the entry,
# icon and file type that open project files with it.
# Arguments: the build folder, a work folder, the app id, the project file type, ON when the
# reader is built, the samples folder.
set -euo pipefail
build=$1 work=$2 id=$3 type=$4 reader=$5 samples=$6
status=0
fail() { echo "FAIL: $*"; status=1; }

rm -rf "$work"
mkdir -p "$work"
prefix=$work/prefix
cmake --install "$build" --prefix "$prefix" >"$work/install.log" ||
  { cat "$work/install.log"; exit 1; }
export FOLIA_HOME=$work/home

expected=(bin/folia-tool share/man/man1/folia-tool.1 share/folia/demo/demo.ezp
          share/folia/demo/library/marsh.ezs share/folia/clientgo.ezg)
libdir=$(cd "$prefix" && find . -path '*/folia/folia-pagelist-host' | sed 's#^\./##; s#/folia/folia-pagelist-host$##')
[ -n "$libdir" ] || fail "not installed: the page-list host"
expected+=("$libdir/folia/folia-pagelist-host" "$libdir/folia/pagelist/samplelist.so")
if [ "$reader" = ON ]; then
  expected+=(bin/folia share/man/man1/folia.1 "share/applications/$id.desktop"
             "share/metainfo/$id.metainfo.xml" "share/mime/packages/$id.xml"
             "share/icons/hicolor/scalable/apps/$id.svg")
  for n in 16 24 32 48 64 128 256; do expected+=("share/icons/hicolor/${n}x$n/apps/$id.png"); done
fi
for f in "${expected[@]}"; do [ -f "$prefix/$f" ] || fail "not installed: $f"; done

# The installed demo checks clean with the installed tool, wherever the prefix lies.
check_demo() {  # prefix
  local out
  if ! out=$("$1/bin/folia-tool" check "$1/share/folia/demo/demo.ezp" 2>&1); then
    fail "folia-tool check of the demo in $1:"
    echo "$out"
  fi
  grep -qx "  Root: $1/share/folia/demo" <<<"$out" || fail "check did not load $1's demo: $out"
}
check_demo "$prefix"
# The installed tool runs the installed sample component on the sample publication.
out=$(FOLIA_PAGELIST_PATH= "$prefix/bin/folia-tool" check \
        "$samples/pagelist/publication/samplelist.ezp" 2>&1) || true
if ! grep -q "Page list: $prefix/$libdir/folia/pagelist/samplelist.so" <<<"$out"; then
  fail "the installed sample page-list component did not run: $out"
fi
[ "$(cat "$prefix/share/folia/clientgo.ezg")" = "$prefix/share/folia/demo/demo.ezp" ] ||
  fail "the go-file does not name the installed demo: $(cat "$prefix/share/folia/clientgo.ezg")"
mv "$prefix" "$work/moved"
check_demo "$work/moved"
mv "$work/moved" "$prefix"

if [ "$reader" = ON ]; then
  version=$("$prefix/bin/folia" --version) || fail "the installed reader does not start"
  [ "$version" = "$("$prefix/bin/folia-tool" --version | sed 's/^folia-tool/folia/')" ] ||
    fail "reader and tool versions differ: $version"
  # What a desktop does on a double click: type the file, then find the application for it.
  update-mime-database "$prefix/share/mime" >/dev/null 2>&1
  update-desktop-database "$prefix/share/applications"
  export XDG_DATA_DIRS=$prefix/share XDG_DATA_HOME=$work/data XDG_CONFIG_HOME=$work/config
  export PATH=$prefix/bin:$PATH  # the entry shows only when its TryExec program is found
  found=$(gio info -a standard::content-type "$prefix/share/folia/demo/demo.ezp")
  grep -q "standard::content-type: $type$" <<<"$found" || fail "demo.ezp is not $type: $found"
  handlers=$(gio mime "$type")
  grep -qE "(^|[[:space:]])$id\.desktop$" <<<"$handlers" || fail "no application for $type: $handlers"
fi

[ $status -eq 0 ] && rm -rf "$work"
exit $status
