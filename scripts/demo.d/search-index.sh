#!/usr/bin/env bash
# Builds the demo's full-text indexes when they are missing or out of date.
# Arguments: the build folder and the project file.
set -euo pipefail
build=$1 project=$2
if ! "$build"/folia-tool check "$project" 2>&1 | grep -qE "Search index: none|out of date"; then
  exit 0
fi
"$build"/folia-tool index "$project"
