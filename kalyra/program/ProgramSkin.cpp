/*
 * Holds the shared image table and pen set, and passes them to the loader overloads that take
 * their target explicitly.
 */
#include "kalyra/program/ProgramSkin.h"

SkinImages& skinImages = *new SkinImages;
SkinPens skinPens;

void CreateSkinResources() { CreateSkinPens(skinPens); }
void LoadMainWndSkin(const CString& folder) { LoadMainWndSkin(skinImages, folder); }
void LoadDialogSkin(const CString& folder) { LoadDialogSkin(skinImages, folder); }
void LoadCrosshairImage(const CString& folder) { LoadCrosshairImage(skinImages, folder); }
