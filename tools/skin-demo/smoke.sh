#!/bin/sh
# Runs the skin demo on a virtual display: smoke.sh DEMO SCREENSHOT [compositor]
# Exit 77 (skipped) when the virtual display tools are missing.
command -v xvfb-run >/dev/null 2>&1 || { echo "xvfb-run is not installed"; exit 77; }
if [ "$3" = compositor ] && ! command -v xcompmgr >/dev/null 2>&1; then echo "xcompmgr is not installed"; exit 77; fi
export GSETTINGS_BACKEND=memory GDK_BACKEND=x11 GDK_SCALE=1 NO_AT_BRIDGE=1
exec xvfb-run -a -s "-screen 0 1024x768x24 -nolisten tcp" sh -c '
  cm=
  if [ "$3" = compositor ]; then xcompmgr -n & cm=$!; fi
  "$1" --screen "$2"
  rc=$?
  [ -n "$cm" ] && kill "$cm" 2>/dev/null
  exit $rc' smoke "$1" "$2" "$3"
