// Paths into the material library. A template path is the program folder, "Shangzhuang\" and the
// material part below it; folder words and markers ("Yanxian\", "Danse", "-l.jpg") are looked for
// and replaced only in that material part, so a program folder whose own path happens to hold
// such a word ("D:\jpg\Meibi\Kalyra\") changes nothing.
#pragma once
#include "platform/core/CString.h"

// Where the material part of the path starts: just after the last "Shangzhuang\" (either slash,
// any letter case); 0 when the path has none, so the whole path counts as material part.
int MaterialPartStart(const CString& path);
// The material part itself.
CString MaterialPart(const CString& path);
// Whether the material part holds the text (case-sensitive, as the library's names are).
bool MaterialPartHas(const CString& path, const wchar_t* text);
// The path with every occurrence of `from` replaced by `to` in its material part only.
CString ReplaceInMaterialPart(const CString& path, const wchar_t* from, const wchar_t* to);
// The rest of the material part after the first occurrence of the folder word ("Tongkong\"); the
// file name when the word is missing.
CString MaterialNameAfter(const CString& path, const wchar_t* folderWord);
// Stack picture n (1 to 4) of an eyeliner or eyelash thumbnail: "...\Yanxian\yanxian3-l.jpg" with
// folder word "Yanxian\" and layer folder "LayerYanXian\" gives "...\Yanxian\LayerYanXian\yanxian3-n-l.png".
CString StackPicturePath(const CString& thumbnailPath, const wchar_t* folderWord, const wchar_t* layerFolder, int n);
