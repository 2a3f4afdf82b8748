#!/bin/sh
# Fails when a C++ file in the checkout is not in the house format, naming the
# files and the command that formats them.  The formatter's version is pinned:
# another version lays out some constructs differently.
set -eu
cd "$(dirname "$0")/.."
format=$(command -v clang-format-14 || true)
if [ -z "$format" ]; then
  echo "clang-format-14 is missing (scripts/install-deps.sh installs it)" >&2
  exit 1
fi
# One formatter run for all files; its warnings start with the file's name.
bad=$(git ls-files -z '*.h' '*.cpp' | xargs -0 "$format" --dry-run 2>&1 | sed -n 's/^\([^:]*\):[0-9]*:[0-9]*: warning:.*/\1/p' | sort -u | tr '\n' ' ')
if [ -n "$bad" ]; then
  echo "Not in the house format:" >&2
  for f in $bad; do echo "  $f" >&2; done
  echo "Format them with: clang-format-14 -i $bad" >&2
  exit 1
fi
