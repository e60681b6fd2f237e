// The program's skin: the image table and the pen set it hands its windows in its context, and
// the start-up loaders on them. Neither is ever destroyed: windows may paint until the very end.
#pragma once
#include "kalyra/ui/SkinImages.h"
#include "kalyra/ui/SkinResources.h"

extern SkinImages& skinImages;
extern SkinPens skinPens;

// Creates the program's pen set once.
void CreateSkinResources();
void LoadMainWndSkin(const CString& folder);
void LoadDialogSkin(const CString& folder);
void LoadCrosshairImage(const CString& folder);
