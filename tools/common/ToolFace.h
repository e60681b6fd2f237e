// The face model of a photo as the open-photo wizard finds it, for the tools.
#pragma once
#include <memory>
#include <string>

#include "kalyra/renderer/LandmarkModel.h"
#include "kalyra/testing/DefaultFace.h"
#include "platform/gdiplus/Gdiplus.h"

class CPopOutCZOpenFileNew;
class FrameServices;
struct ProgramContext;

// Starts the face libraries with the "lankor.dat" of `folder` (they read it from the working
// folder); false when they did not start.
bool StartFaceLibraries(const std::string& folder);
// Landmarks from the face bridge on the photo's 400-pixel-wide grey copy, the face box of the grey
// copy in `rect`; false when no face was located.
bool LocateLandmarks(Gdiplus::Bitmap* photo, LandmarkSet& landmarks, int rect[4]);
// The wizard's landmarks (and with them the main window view's face model) for the photo: the
// located ones, scaled to the photo's width. When no face was located: false (and `tool` says so
// on stderr), unless `defaultFace` allows the default landmark template, which fits
// "Default Pic/model-default.jpg" only.
bool SetUpFaceModel(CPopOutCZOpenFileNew& wizard, Gdiplus::Bitmap* photo, const std::string& programFolder,
                    const char* tool, const std::string& photoPath, bool defaultFace);
// The start of a demo called as `tool PHOTO OUTDIR`: answers "--help", reads PHOTO into `photo`
// (a photo taller than 900 pixels brought to 900) and creates OUTDIR. -1 to go on; otherwise the
// exit code, after saying why.
int OpenDemoPhoto(int argc, char** argv, const char* tool, std::unique_ptr<Gdiplus::Bitmap>& photo);
// Makes `programFolder` the program folder and loads its default main window and dialog skins, as
// the program does before it opens a window.
void LoadProgramSkins(const std::string& programFolder);
// The context the tools hand the program's windows: the program's skin tables, which a tool loads
// as the program does, and the program folder AppFolderPath names at the call.
ProgramContext& ToolContext();
// Services for a tool's frame: nothing above the frame, and ToolContext() as its context, so that
// the frame and its view paint with the skin the tool loaded.
FrameServices& ToolFrameServices();
// Whether the command line asks for usage ("--help" or "-h" as the only argument).
bool WantsHelp(int argc, char** argv);
// True when the path names a JPEG file (".jpg" or ".jpeg", any case); tools write JPEG then, else PNG.
bool IsJpegPath(const std::string& path);
// Writes the image as JPEG or PNG by the path's ending; false when it could not be written.
bool SaveToolImage(Gdiplus::Bitmap* bitmap, const std::string& path);
