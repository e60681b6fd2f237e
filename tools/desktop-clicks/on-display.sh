#!/bin/sh
# Runs desktop-clicks on a virtual X display of its own: on-display.sh PROGRAM OUTDIR plain|openbox|weston
#   plain:   no window manager (the program moves its windows itself);
#   openbox: the window manager on the display;
#   weston:  a nested Wayland compositor in a window of the display, whose input seat is the
#            display's pointer and keyboard; the program runs through the compositor's Xwayland,
#            and the pointer and keys are given to the outer display (KALYRA_INPUT_DISPLAY).
# Exit 77 (skipped) when a tool is missing.
for tool in xvfb-run xdotool; do
  command -v $tool >/dev/null 2>&1 || { echo "$tool is not installed"; exit 77; }
done
case "$3" in
  plain) ;;
  openbox) command -v openbox >/dev/null 2>&1 || { echo "openbox is not installed"; exit 77; } ;;
  weston) for tool in weston Xwayland; do
            command -v $tool >/dev/null 2>&1 || { echo "$tool is not installed"; exit 77; }
          done ;;
  *) echo "usage: on-display.sh PROGRAM OUTDIR plain|openbox|weston"; exit 2 ;;
esac
export GSETTINGS_BACKEND=memory GDK_BACKEND=x11 GDK_SCALE=1 NO_AT_BRIDGE=1 GTK_IM_MODULE=gtk-im-context-simple
export no_proxy="127.0.0.1,localhost${no_proxy:+,$no_proxy}" NO_PROXY="127.0.0.1,localhost${NO_PROXY:+,$NO_PROXY}"
runtime_dir=$(mktemp -d)
chmod 700 "$runtime_dir"
trap 'rm -rf "$runtime_dir"' EXIT
export XDG_RUNTIME_DIR=$runtime_dir
mkdir -p "$2"
exec xvfb-run -a -s "-screen 0 1280x800x24 -nolisten tcp" sh -c '
  program=$1 out=$2 mode=$3
  [ "$mode" = plain ] && exec "$program" "$out"
  if [ "$mode" = openbox ]; then
    openbox --sm-disable & wm=$!
    # The window manager owns the screen before the program starts.
    for _ in $(seq 100); do xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q "window id" && break; sleep 0.1; done
    "$program" "$out"
    rc=$?
    kill $wm 2>/dev/null
    exit $rc
  fi
  cat >"$XDG_RUNTIME_DIR/weston.ini" <<INI
[core]
idle-time=0
xwayland=true
[shell]
panel-position=none
locking=false
background-color=0xff304050
[output]
name=X1
mode=1280x800
INI
  socket=kalyra-clicks-$$
  weston --backend=x11-backend.so --use-pixman --width=1280 --height=800 --socket=$socket --config="$XDG_RUNTIME_DIR/weston.ini" \
         --xwayland --log="$XDG_RUNTIME_DIR/weston.log" & wm=$!
  inner=
  for _ in $(seq 150); do
    inner=$(sed -n "s/.*xserver listening on display \(:[0-9]*\).*/\1/p" "$XDG_RUNTIME_DIR/weston.log" 2>/dev/null | tail -1)
    [ -n "$inner" ] && break
    kill -0 $wm 2>/dev/null || break
    sleep 0.1
  done
  if [ -z "$inner" ]; then
    tail -20 "$XDG_RUNTIME_DIR/weston.log" >&2
    kill $wm 2>/dev/null
    echo "weston did not start its X server" >&2
    exit 1
  fi
  export KALYRA_INPUT_DISPLAY=$DISPLAY DISPLAY=$inner WAYLAND_DISPLAY=$socket
  "$program" "$out"
  rc=$?
  kill $wm 2>/dev/null
  exit $rc' on-display "$1" "$2" "$3"
