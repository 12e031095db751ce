#!/usr/bin/env bash
# The desktop entry, the AppStream metadata and the file type definition pass their validators;
# the icon's PNG sizes are the sizes their folders name.
# Arguments: the configured packaging folder in the build, the packaging sources, the app id
# and the file type of project files.
set -euo pipefail
built=$1 sources=$2 id=$3 type=$4
status=0
fail() { echo "FAIL: $*"; status=1; }

desktop-file-validate "$built/$id.desktop" || fail "desktop-file-validate $built/$id.desktop"
grep -qx "MimeType=.*$type;" "$built/$id.desktop" ||
  fail "$id.desktop does not name the project file type"
appstreamcli validate --no-net "$built/$id.metainfo.xml" ||
  fail "appstreamcli validate $built/$id.metainfo.xml"

# update-mime-database checks the type definition and fails on a malformed one.
mime=$(mktemp -d)
trap 'rm -rf "$mime"' EXIT
mkdir -p "$mime/packages"
cp "$built/$id.xml" "$mime/packages/"
update-mime-database "$mime" 2>/dev/null || fail "update-mime-database rejects $built/$id.xml"
grep -qx "$type:\*\.ezp" <(cut -d: -f2- "$mime/globs2") ||
  fail "no glob *.ezp in $built/$id.xml"
grep -q "^ ezProject $type$" "$mime/XMLnamespaces" ||
  fail "no root element ezProject in $built/$id.xml"

for png in "$sources"/icons/*x*/folia.png; do
  size=$(basename "$(dirname "$png")")
  file "$png" | grep -q "PNG image data, ${size/x/ x }," || fail "$png is not ${size}"
done
exit $status
