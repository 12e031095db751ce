#!/bin/sh
# Builds the demo publication's bird database from samples/demo/db/birds.sql.
# Usage: scripts/make_demo_db.sh [REPOSITORY]
set -eu
repo=${1:-$(cd "$(dirname "$0")/.." && pwd)}
source="$repo/samples/demo/db/birds.sql"
target="$repo/samples/demo/library/db/ezdb1/birds.sqlite"
mkdir -p "$(dirname "$target")"
temp="$target.part$$"
rm -f "$temp"
sqlite3 "$temp" < "$source"
mv "$temp" "$target"
echo "$target"
