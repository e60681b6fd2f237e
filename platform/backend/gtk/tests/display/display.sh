#!/bin/sh
# Runs a test program on a virtual display: display.sh PROGRAM [compositor|openbox] [GTEST-FILTER]
# Exit 77 (skipped) when the virtual display tools are missing.
command -v xvfb-run >/dev/null 2>&1 || { echo "xvfb-run is not installed"; exit 77; }
if [ "$2" = compositor ] && ! command -v xcompmgr >/dev/null 2>&1; then echo "xcompmgr is not installed"; exit 77; fi
if [ "$2" = openbox ] && ! command -v openbox >/dev/null 2>&1; then echo "openbox is not installed"; exit 77; fi
export GSETTINGS_BACKEND=memory GDK_BACKEND=x11 GDK_SCALE=1 NO_AT_BRIDGE=1 GTK_IM_MODULE=gtk-im-context-simple
# Pages come from servers on this machine only.
export no_proxy="127.0.0.1,localhost${no_proxy:+,$no_proxy}" NO_PROXY="127.0.0.1,localhost${NO_PROXY:+,$NO_PROXY}"
exec xvfb-run -a -s "-screen 0 1024x768x24 -nolisten tcp" sh -c '
  cm=
  if [ "$2" = compositor ]; then xcompmgr -n & cm=$!; export KALYRA_EXPECT_COMPOSITOR=1; fi
  if [ "$2" = openbox ]; then openbox --sm-disable & cm=$!; export KALYRA_EXPECT_WINDOW_MANAGER=1; fi
  "$1" ${3:+--gtest_filter="$3"}
  rc=$?
  [ -n "$cm" ] && kill "$cm" 2>/dev/null
  exit $rc' display "$1" "$2" "$3"
