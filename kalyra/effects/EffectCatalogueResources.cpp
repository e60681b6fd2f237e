/*
 * Builds two dialog templates in code, registers each under its numeric id, and loads image files
 * as GDI+ bitmaps the caller owns. The two parts share no state, but both windows' templates come
 * from the one registration call.
 */
#include "kalyra/effects/EffectCatalogueResources.h"

#include "kalyra/effects/CPopOutJiaoSe.h"
#include "kalyra/effects/CPopoutJiaosePen.h"
#include "platform/mfc/Afx.h"

void RegisterEffectCatalogueTemplates() {
  using platform::win::DialogTemplate;
  // Each button in both templates shares this style. BS_OWNERDRAW leaves the painting to the
  // dialog, so the captions stay empty.
  const DWORD drawn = WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_OWNERDRAW;
  {
    DialogTemplate t;
    t.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME;
    t.cx = 460;
    t.cy = 370;
    t.pointSize = 9;
    // Every control is placed again by the layout; these are only starting places.
    t.items = {
        {L"Button", L"", kCatalogueOriginal, drawn, 0, 30, 340, 50, 14},
        {L"Button", L"", kCatalogueOk, drawn, 0, 90, 340, 50, 14},
        {L"Button", L"", kCatalogueCancel, drawn, 0, 180, 340, 50, 14},
        {L"Button", L"", kCataloguePreviousPage, drawn, 0, 300, 320, 50, 14},
        {L"Button", L"", kCatalogueNextPage, drawn, 0, 380, 320, 50, 14},
        {L"Static", L"1/1", kCataloguePageLabel, WS_CHILD | WS_VISIBLE | SS_LEFT, 0, 356, 322, 20, 10},
    };
    platform::win::RegisterDialogTemplateOnce(static_cast<int>(kCatalogueTemplate), std::move(t));
  }
  {
    DialogTemplate t;
    t.style = WS_POPUP;
    t.cx = 170;
    t.cy = 100;
    // The pen panel sets its own font face, while the catalogue keeps the template's default.
    t.fontFace = L"微软雅黑";
    t.pointSize = 9;
    t.items = {
        {L"Static", L"", kPenBlendCombo, WS_CHILD | WS_VISIBLE | SS_LEFT, 0, 45, 60, 60, 8},
        {L"Button", L"", kPenUndo, drawn, 0, 33, 82, 40, 13},
        {L"Button", L"", kPenReset, drawn, 0, 93, 82, 40, 13},
    };
    platform::win::RegisterDialogTemplateOnce(static_cast<int>(kPenPanelTemplate), std::move(t));
  }
}

std::unique_ptr<Gdiplus::Bitmap> LoadOptionalImage(const CString& path) {
  std::unique_ptr<Gdiplus::Bitmap> image(Gdiplus::Bitmap::FromFile(path));
  // GDI+ reports a failed load through the object's status, so a non-null pointer proves nothing
  // yet. Rejecting zero sizes too lets callers divide by the width or height of what they get.
  if (image && (image->GetLastStatus() != Gdiplus::Ok || image->GetWidth() == 0 || image->GetHeight() == 0))
    return nullptr;
  return image;
}
