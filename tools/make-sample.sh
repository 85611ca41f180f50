#!/usr/bin/env bash
# Writes the sample file that `make run` opens: a short text, then every byte
# value from 00 to FF, then a few kilobytes of patterned data.
set -euo pipefail
out=$1
{
  printf 'Quillon sample file. Every byte value follows, then patterned data.\n'
  for i in $(seq 0 255); do printf "\\$(printf '%03o' "$i")"; done
  for i in $(seq 0 255); do printf 'Line %04x: The quick brown fox jumps over the lazy dog.\n' "$i"; done
} > "$out"
