#!/bin/sh
# Runs leftbar-demo on a virtual display: on-display.sh LEFTBAR_DEMO PREFIX
# Exit 77 (skipped) when the virtual display tools are missing.
command -v xvfb-run >/dev/null 2>&1 || { echo "xvfb-run is not installed"; exit 77; }
export GSETTINGS_BACKEND=memory GDK_BACKEND=x11 GDK_SCALE=1 NO_AT_BRIDGE=1
runtime_dir=$(mktemp -d)
trap 'rm -rf "$runtime_dir"' EXIT
export XDG_RUNTIME_DIR=$runtime_dir
mkdir -p "$(dirname "$2")"
exec xvfb-run -a -s "-screen 0 1280x800x24 -nolisten tcp" "$1" --screen "$2"
