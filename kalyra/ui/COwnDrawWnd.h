// The tip window and the mask: colour-keyed layered pop-ups the main frame creates once and
// lends out. The tip is a white speech bubble with a tail pointing at a spot, a wrapped text and
// a "查看详情" link; the mask dims the whole main window but for a clear rounded hole.
#pragma once
#include <functional>
#include <memory>
#include "kalyra/ui/SkinButton.h"
#include "kalyra/ui/SkinImages.h"
#include "kalyra/ui/TipLayout.h"
#include "platform/mfc/Afx.h"

// Clips the window to a rounded rectangle of its current size with corners `diameter` across;
// dialogs call it on every resize.
void RoundWindowCorners(CWnd& window, int diameter);

// What the two windows share: creation as a layered pop-up, painting, the optional close button,
// dragging and wheel zoom.
class COwnDrawPopup : public CWnd {
 public:
  ~COwnDrawPopup() override;

  int width = 0, height = 0;
  std::unique_ptr<Gdiplus::Bitmap> overlayImage;
  std::unique_ptr<Gdiplus::Bitmap> closeImage;
  int closeEnabled = 0;
  int draggable = 0;
  int zoomable = 0;
  CRect baseRect;
  double zoom = 1.0;
  COLORREF colorKey = RGB(177, 178, 179);

  virtual BOOL CreatePopup(CWnd* owner, int w, int h, int id);

 protected:
  explicit COwnDrawPopup(BYTE opacity);
  // Draws the window's own picture on g, over the key colour or black already laid down.
  virtual void PaintContent(Gdiplus::Graphics& g, int W, int H) = 0;
  virtual bool KeyBackground() const = 0;
  void DrawRoundedRect(Gdiplus::Graphics& g, const CRect& r, const Gdiplus::Brush* fill,
                       const Gdiplus::GraphicsPath* tail);
  void PaintNow();

  void OnPaint();
  BOOL OnMouseWheel(UINT flags, short delta, CPoint p);
  void OnLButtonDown(UINT flags, CPoint p);
  void OnLButtonUp(UINT flags, CPoint p);
  void OnMove(int x, int y);
  BOOL OnEraseBkgnd(CDC* dc);
  void OnSize(UINT type, int cx, int cy);
  DECLARE_MESSAGE_MAP()

  Gdiplus::Pen framePen_{Gdiplus::Color(255, 118, 166, 182), 2};
  BYTE opacity_;
  CBrush keyBrush_;
};

class COwnDrawWnd : public COwnDrawPopup {
  DECLARE_DYNAMIC(COwnDrawWnd)

 public:
  // The link button takes its faces from the skin when the window is created.
  explicit COwnDrawWnd(const SkinImages& skin);
  ~COwnDrawWnd() override;

  CString tipText;
  CRect textRect;
  CRect bubbleRect;
  Gdiplus::GraphicsPath tailPath;
  CString detailTitle, detailPage;
  SkinButton linkButton;
  // Opens the web-tip page for the link; the window that owns the page sets it (the tip knows no
  // dialog above its own layer).
  std::function<void(const CString& title, const CString& page)> openDetailPage;

  BOOL CreatePopup(CWnd* owner, int w, int h, int id) override;
  // Lays out a bubble for the text and shows it with the tail's tip at (x, y); an empty text does
  // nothing.
  void ShowTip(const CString& text, int x, int y);
  void SetDetailPage(const CString& title, const CString& page);

 protected:
  void PaintContent(Gdiplus::Graphics& g, int W, int H) override;
  bool KeyBackground() const override { return true; }
  void OnLButtonUp(UINT flags, CPoint p);
  DECLARE_MESSAGE_MAP()

 private:
  const SkinImages& skin_;
  std::unique_ptr<Gdiplus::Font> textFont_;
  Gdiplus::SolidBrush textBrush_{Gdiplus::Color(255, 0, 0, 0)};
  Gdiplus::SolidBrush fillBrush_{Gdiplus::Color(255, 255, 255, 255)};
  Gdiplus::StringFormat nearFormat_, centerFormat_;
};

class COwnDrawWndMask : public COwnDrawPopup {
  DECLARE_DYNAMIC(COwnDrawWndMask)

 public:
  COwnDrawWndMask();
  ~COwnDrawWndMask() override;

  CRect holeRect;  // in the mask's client coordinates
  void SetHoleRect(CRect rect) { holeRect = rect; }

 protected:
  void PaintContent(Gdiplus::Graphics& g, int W, int H) override;
  bool KeyBackground() const override { return false; }
};
