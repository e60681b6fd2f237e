// The dialog templates of the photo-effects catalogue and its pen panel, and the loading of the
// images only these two windows use.
#pragma once
#include <memory>

#include "platform/core/CString.h"
#include "platform/gdiplus/Gdiplus.h"

// Registers templates 147 (catalogue) and 155 (pen panel); later calls change nothing.
void RegisterEffectCatalogueTemplates();
// The picture of a file as a new bitmap, or null when it is missing or unreadable.
std::unique_ptr<Gdiplus::Bitmap> LoadOptionalImage(const CString& path);
