#!/usr/bin/env bash
# Removes exactly the files that `make install` listed in its manifest, then
# the program's own data directory when that is left empty.  Other
# directories stay: they may have existed before.
set -euo pipefail
manifest=$1
if [ ! -f "$manifest" ]; then
  echo "Nothing to uninstall: $manifest does not exist (run make install first)."
  exit 0
fi
while IFS= read -r file || [ -n "$file" ]; do
  [ -n "$file" ] || continue
  if [ -e "$file" ] || [ -L "$file" ]; then
    echo "Removing $file"
    rm -f -- "$file"
  fi
  directory=$(dirname -- "$file")
  if [ "$(basename -- "$directory")" = quillon ] && [ -d "$directory" ]; then
    rmdir --ignore-fail-on-non-empty -- "$directory"
  fi
done < "$manifest"
rm -f -- "$manifest"
