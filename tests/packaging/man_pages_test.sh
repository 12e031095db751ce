#!/usr/bin/env bash
# The man pages list exactly the commands and options that --help lists, and format without
# warnings. Arguments: the man folder, folia-tool, and the reader when it is built.
set -euo pipefail
man_dir=$1 tool=$2 reader=${3:-}
export FOLIA_HOME=${TMPDIR:-/tmp}/folia-man-test-$$
trap 'rm -rf "$FOLIA_HOME"' EXIT
status=0

# "KEY|OPTION" lines from help texts: KEY is the command path ("(top)" for the program itself);
# each command without subcommands also gives "KEY|".
help_entries() {  # program, command path words...
  local program=$1
  shift
  local key="${*:-(top)}" text
  text=$("$program" "$@" --help)
  local subcommands
  subcommands=$(awk '/^[^ ].*:$/ { section = $0; next }
                     section == "Subcommands:" && /^  [a-z]/ { print $1 }' <<<"$text")
  awk -v key="$key" '/^[^ ].*:$/ { section = $0; next }
      (section == "Options:" || section == "") && /^ +-/ {
        split($1, names, ",")
        for (i in names) if (key == "(top)" || (names[i] != "-h" && names[i] != "--help"))
          print key "|" names[i]
      }' <<<"$text"
  if [ -z "$subcommands" ]; then
    [ "$key" != "(top)" ] && echo "$key|"
  else
    for sub in $subcommands; do help_entries "$program" "$@" "$sub"; done
  fi
  return 0
}

# The same from a man page: OPTIONS lists the program's options; each .SS of COMMANDS is a
# command (its leading lower-case words) with the options of its .TP tags.
man_entries() {
  sed -e 's/\\f[BIRP]//g' -e 's/\\-/-/g' -e 's/"//g' "$1" | awk '
    /^\.SH / { section = $2; key = (section == "OPTIONS") ? "(top)" : ""; next }
    /^\.SS / && section == "COMMANDS" {
      key = ""
      for (i = 2; i <= NF && $i ~ /^[a-z]+$/; i++) key = key (key == "" ? "" : " ") $i
      print key "|"
      next
    }
    /^\.TP/ { tag = 1; next }
    tag {
      tag = 0
      if (key == "") next
      gsub(/,/, " ")
      for (i = 1; i <= NF; i++) if ($i ~ /^-/) print key "|" $i
    }'
}

compare() {  # name, man page, program
  local expected actual
  expected=$(help_entries "$3" | sort -u)
  actual=$(man_entries "$2" | sort -u)
  if [ "$expected" != "$actual" ]; then
    echo "FAIL: $2 does not list what $1 --help lists (< help, > man page):"
    diff <(echo "$expected") <(echo "$actual") || true
    status=1
  fi
  local warnings
  warnings=$(groff -man -Tutf8 -ww -z "$2" 2>&1)
  if [ -n "$warnings" ]; then
    echo "FAIL: $2 formats with warnings:"
    echo "$warnings"
    status=1
  fi
}

compare folia-tool "$man_dir/folia-tool.1" "$tool"
[ -n "$reader" ] && compare folia "$man_dir/folia.1" "$reader"
exit $status
