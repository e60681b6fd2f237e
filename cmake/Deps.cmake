# Every outside library, found once, as imported targets.

# Debian's split OpenCV packages ship no CMake config and no pkg-config file: find them by hand.
find_path(OPENCV_INCLUDE_DIR opencv2/core.hpp PATH_SUFFIXES opencv4 REQUIRED)
foreach(_m core imgproc objdetect)
  find_library(OPENCV_${_m}_LIBRARY opencv_${_m})
  if(OPENCV_${_m}_LIBRARY)
    add_library(OpenCV::${_m} UNKNOWN IMPORTED)
    set_target_properties(OpenCV::${_m} PROPERTIES IMPORTED_LOCATION ${OPENCV_${_m}_LIBRARY}
      INTERFACE_INCLUDE_DIRECTORIES ${OPENCV_INCLUDE_DIR})
  endif()
endforeach()
if(NOT TARGET OpenCV::core OR NOT TARGET OpenCV::imgproc)
  message(FATAL_ERROR "OpenCV core and imgproc are required (scripts/deps installs them)")
endif()

pkg_check_modules(CAIRO REQUIRED IMPORTED_TARGET cairo)
pkg_check_modules(PANGOCAIRO REQUIRED IMPORTED_TARGET pangocairo)
pkg_check_modules(FONTCONFIG REQUIRED IMPORTED_TARGET fontconfig)
pkg_check_modules(GDKPIXBUF REQUIRED IMPORTED_TARGET gdk-pixbuf-2.0)
pkg_check_modules(GTK3 REQUIRED IMPORTED_TARGET gtk+-3.0)
# The GTK backend asks the X server itself of the window manager's frames.
pkg_check_modules(X11 REQUIRED IMPORTED_TARGET x11)
pkg_check_modules(GST REQUIRED IMPORTED_TARGET gstreamer-1.0 gstreamer-app-1.0 gstreamer-video-1.0)
pkg_check_modules(WEBKIT IMPORTED_TARGET webkit2gtk-4.1)
pkg_check_modules(SQLITE3 REQUIRED IMPORTED_TARGET sqlite3)
pkg_check_modules(XERCES REQUIRED IMPORTED_TARGET xerces-c)
pkg_check_modules(ZLIB REQUIRED IMPORTED_TARGET zlib)
pkg_check_modules(MINIZIP REQUIRED IMPORTED_TARGET minizip)
pkg_check_modules(PNG REQUIRED IMPORTED_TARGET libpng)
pkg_check_modules(JPEG REQUIRED IMPORTED_TARGET libjpeg)
pkg_check_modules(CRYPTO REQUIRED IMPORTED_TARGET libcrypto)
