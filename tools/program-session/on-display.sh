#!/bin/sh
# Runs program-session on a virtual display: on-display.sh PROGRAM-SESSION OUTDIR [compositor]
# Exit 77 (skipped) when the virtual display tools are missing.
command -v xvfb-run >/dev/null 2>&1 || { echo "xvfb-run is not installed"; exit 77; }
if [ "$3" = compositor ] && ! command -v xcompmgr >/dev/null 2>&1; then echo "xcompmgr is not installed"; exit 77; fi
export GSETTINGS_BACKEND=memory GDK_BACKEND=x11 GDK_SCALE=1 NO_AT_BRIDGE=1 GTK_IM_MODULE=gtk-im-context-simple
# Pages come from servers on this machine only.
export no_proxy="127.0.0.1,localhost${no_proxy:+,$no_proxy}" NO_PROXY="127.0.0.1,localhost${NO_PROXY:+,$NO_PROXY}"
runtime_dir=$(mktemp -d)
trap 'rm -rf "$runtime_dir"' EXIT
export XDG_RUNTIME_DIR=$runtime_dir
exec xvfb-run -a -s "-screen 0 1280x800x24 -nolisten tcp" sh -c '
  cm=
  if [ "$3" = compositor ]; then xcompmgr -n & cm=$!; fi
  "$1" "$2" --display
  rc=$?
  [ -n "$cm" ] && kill "$cm" 2>/dev/null
  exit $rc' display "$1" "$2" "$3"
