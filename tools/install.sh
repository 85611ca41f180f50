#!/usr/bin/env bash
# Installs the built program under DESTDIR/PREFIX (stripped) and writes the
# full path of every installed file, DESTDIR included, to the manifest that
# tools/uninstall.sh reads.
set -euo pipefail
build=$1 prefix=$2 destdir=$3 manifest=$4
DESTDIR="$destdir" cmake --install "$build" --prefix "$prefix" --strip --component quillon
while IFS= read -r file || [ -n "$file" ]; do
  printf '%s%s\n' "$destdir" "$file"
done < "$build/install_manifest_quillon.txt" > "$manifest"
rm -f "$build/install_manifest_quillon.txt"
echo "Installed under $destdir$prefix; make uninstall removes it."
