#!/bin/sh
# The man page renders with no warning at all (groff prints warnings but
# still succeeds, so any output is a failure).  Exit code 77 tells ctest
# that the check was skipped.
page=$1
if ! command -v groff >/dev/null 2>&1; then
  echo "skipped: groff is not installed (apt-get install groff-base)"
  exit 77
fi
warnings=$(groff -ww -man -z "$page" 2>&1)
status=$?
if [ $status -ne 0 ] || [ -n "$warnings" ]; then
  printf '%s\n' "$warnings"
  exit 1
fi
echo "$page renders without warnings"
