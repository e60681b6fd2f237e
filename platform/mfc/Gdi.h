// The class-library wrappers of DCs and GDI objects.
#pragma once
#include "platform/core/CString.h"
#include "platform/mfc/Object.h"

class CWnd;

// Owns a single GDI handle and deletes it on destruction; copying is disabled because two wrappers
// would delete the same object. Use Detach when the handle must outlive the wrapper, and select
// the object out of any DC before the wrapper goes away.
class CGdiObject : public CObject {
 public:
  CGdiObject() = default;
  ~CGdiObject() override { DeleteObject(); }
  CGdiObject(const CGdiObject&) = delete;
  CGdiObject& operator=(const CGdiObject&) = delete;
  HGDIOBJ m_hObject = nullptr;
  HGDIOBJ GetSafeHandle() const { return m_hObject; }
  operator HGDIOBJ() const { return m_hObject; }
  BOOL Attach(HGDIOBJ h);
  HGDIOBJ Detach();
  BOOL DeleteObject();
  BOOL CreateStockObject(int index);
  // Returns the number of bytes written to out, or 0 on failure.
  int GetObject(int size, void* out) const { return ::GetObject(m_hObject, size, out); }
};

class CPen : public CGdiObject {
 public:
  CPen() = default;
  // The result of CreatePen is dropped, so a failure shows only as a null handle.
  CPen(int style, int width, COLORREF color) { CreatePen(style, width, color); }
  BOOL CreatePen(int style, int width, COLORREF color);
  // The generic handle is cast through HPEN__* to reach the typed one. Nothing checks that the
  // object really is a pen.
  operator HPEN() const { return static_cast<HPEN>(static_cast<HPEN__*>(m_hObject)); }
};

class CBrush : public CGdiObject {
 public:
  CBrush() = default;
  explicit CBrush(COLORREF color) { CreateSolidBrush(color); }
  BOOL CreateSolidBrush(COLORREF color);
  operator HBRUSH() const { return static_cast<HBRUSH>(static_cast<HBRUSH__*>(m_hObject)); }
  static CBrush* FromHandle(HBRUSH h);
};

class CFont : public CGdiObject {
 public:
  BOOL CreateFont(int height, int width, int escapement, int orientation, int weight, BYTE italic, BYTE underline,
                  BYTE strikeOut, BYTE charSet, BYTE outPrecision, BYTE clipPrecision, BYTE quality,
                  BYTE pitchAndFamily, LPCTSTR face);
  BOOL CreateFontIndirect(const LOGFONT* lf);
  // Size in tenths of a point at 96 pixels per inch.
  BOOL CreatePointFont(int pointSize, LPCTSTR face, void* dc = nullptr);
  operator HFONT() const { return static_cast<HFONT>(static_cast<HFONT__*>(m_hObject)); }
  static CFont* FromHandle(HFONT h);
};

class CBitmap : public CGdiObject {
 public:
  // The class keyword declares CDC in place, since its definition comes further down.
  BOOL CreateCompatibleBitmap(class CDC* dc, int width, int height);
  BOOL CreateBitmap(int width, int height, UINT planes, UINT bitsPerPixel, const void* bits);
  int GetBitmap(BITMAP* out) const { return GetObject(sizeof(BITMAP), out); }
  DWORD SetBitmapBits(DWORD bytes, const void* bits) {
    return static_cast<DWORD>(::SetBitmapBits(*this, bytes, bits));
  }
  operator HBITMAP() const { return static_cast<HBITMAP>(static_cast<HBITMAP__*>(m_hObject)); }
  static CBitmap* FromHandle(HBITMAP h);
};

class CRgn : public CGdiObject {
 public:
  // The right and bottom edges are outside the region: for (0, 0, 10, 10), PtInRegion accepts (9,
  // 9) but not (10, 10).
  BOOL CreateRectRgn(int l, int t, int r, int b) { return Attach(::CreateRectRgn(l, t, r, b)); }
  BOOL CreateRectRgnIndirect(LPCRECT r) { return Attach(::CreateRectRgnIndirect(r)); }
  BOOL CreateRoundRectRgn(int l, int t, int r, int b, int w, int h) {
    return Attach(::CreateRoundRectRgn(l, t, r, b, w, h));
  }
  BOOL CreateEllipticRgn(int l, int t, int r, int b) { return Attach(::CreateEllipticRgn(l, t, r, b)); }
  // Writes the result into the region this object already holds, so one must have been created
  // first. a must not be null; b may be null for a plain copy.
  int CombineRgn(const CRgn* a, const CRgn* b, int mode) {
    return ::CombineRgn(*this, *a, b ? static_cast<HRGN>(*b) : nullptr, mode);
  }
  BOOL PtInRegion(int x, int y) const { return ::PtInRegion(*this, x, y); }
  BOOL PtInRegion(POINT p) const { return ::PtInRegion(*this, p.x, p.y); }
  operator HRGN() const { return static_cast<HRGN>(static_cast<HRGN__*>(m_hObject)); }
};

// Forwards drawing calls to an HDC without checking it for null. It does not record who owns the
// DC; the derived classes below release theirs themselves.
class CDC : public CObject {
 public:
  CDC() = default;
  ~CDC() override;
  CDC(const CDC&) = delete;
  CDC& operator=(const CDC&) = delete;
  HDC m_hDC = nullptr;
  operator HDC() const { return m_hDC; }
  HDC GetSafeHdc() const { return m_hDC; }
  // A wrapper for a DC the caller owns; it lives until the DC is deleted or released.
  static CDC* FromHandle(HDC h);
  // Unlike CGdiObject::Attach, this stores even a null handle and does not delete the one held
  // before.
  BOOL Attach(HDC h) { m_hDC = h; return h != nullptr; }
  HDC Detach() { HDC h = m_hDC; m_hDC = nullptr; return h; }
  BOOL CreateCompatibleDC(CDC* dc);
  BOOL DeleteDC();

  CGdiObject* SelectStockObject(int index);
  CPen* SelectObject(CPen* pen);
  CBrush* SelectObject(CBrush* brush);
  CFont* SelectObject(CFont* font);
  CBitmap* SelectObject(CBitmap* bitmap);
  // Works on raw handles and returns the previous one directly, without creating a temporary
  // wrapper.
  HGDIOBJ SelectObject(HGDIOBJ obj) { return ::SelectObject(m_hDC, obj); }
  int SaveDC() { return ::SaveDC(m_hDC); }
  // Takes the level returned by SaveDC, or a negative count back from the current state, where -1
  // is the most recent save.
  BOOL RestoreDC(int saved) { return ::RestoreDC(m_hDC, saved); }

  // src may be null for raster operations that use no source, such as PATCOPY.
  BOOL BitBlt(int x, int y, int w, int h, CDC* src, int sx, int sy, DWORD rop) {
    return ::BitBlt(m_hDC, x, y, w, h, src ? src->m_hDC : nullptr, sx, sy, rop);
  }
  BOOL StretchBlt(int x, int y, int w, int h, CDC* src, int sx, int sy, int sw, int sh, DWORD rop) {
    return ::StretchBlt(m_hDC, x, y, w, h, src ? src->m_hDC : nullptr, sx, sy, sw, sh, rop);
  }
  BOOL PatBlt(int x, int y, int w, int h, DWORD rop) { return ::PatBlt(m_hDC, x, y, w, h, rop); }
  void FillRect(LPCRECT r, CBrush* brush) { ::FillRect(m_hDC, r, brush ? static_cast<HBRUSH>(*brush) : nullptr); }
  void FillSolidRect(LPCRECT r, COLORREF c);
  // Turns a size into edges. x = 10 and w = 5 give right = 15, which the fill excludes, so columns
  // 10 to 14 are painted.
  void FillSolidRect(int x, int y, int w, int h, COLORREF c) {
    RECT r{x, y, x + w, y + h};
    FillSolidRect(&r, c);
  }
  // brush is dereferenced unconditionally and must not be null, whereas FillRect above accepts
  // null.
  void FrameRect(LPCRECT r, CBrush* brush) { ::FrameRect(m_hDC, r, *brush); }
  void InvertRect(LPCRECT r) { ::InvertRect(m_hDC, r); }
  // Drawn by XOR, so a second call with the same rectangle removes it.
  void DrawFocusRect(LPCRECT r) { ::DrawFocusRect(m_hDC, r); }
  CPoint MoveTo(int x, int y) {
    // Starts at zero, so a failed move returns (0, 0) instead of an undefined position.
    POINT old{};
    ::MoveToEx(m_hDC, x, y, &old);
    return CPoint(old);
  }
  CPoint MoveTo(POINT p) { return MoveTo(p.x, p.y); }
  // The line stops just short of the end point, which itself is not drawn.
  BOOL LineTo(int x, int y) { return ::LineTo(m_hDC, x, y); }
  BOOL LineTo(POINT p) { return ::LineTo(m_hDC, p.x, p.y); }
  BOOL Rectangle(int l, int t, int r, int b) { return ::Rectangle(m_hDC, l, t, r, b); }
  BOOL Rectangle(LPCRECT r) { return ::Rectangle(m_hDC, r->left, r->top, r->right, r->bottom); }
  BOOL Ellipse(int l, int t, int r, int b) { return ::Ellipse(m_hDC, l, t, r, b); }
  BOOL RoundRect(int l, int t, int r, int b, int w, int h) { return ::RoundRect(m_hDC, l, t, r, b, w, h); }
  COLORREF SetPixel(int x, int y, COLORREF c) { return ::SetPixel(m_hDC, x, y, c); }
  COLORREF GetPixel(int x, int y) const { return ::GetPixel(m_hDC, x, y); }
  int SetBkMode(int mode) { return ::SetBkMode(m_hDC, mode); }
  COLORREF SetTextColor(COLORREF c) { return ::SetTextColor(m_hDC, c); }
  COLORREF SetBkColor(COLORREF c) { return ::SetBkColor(m_hDC, c); }
  int DrawText(LPCTSTR text, int count, LPRECT r, UINT format) { return ::DrawText(m_hDC, text, count, r, format); }
  // The count of -1 makes the text end at its first null character, whatever length the string
  // reports.
  int DrawText(const CString& text, LPRECT r, UINT format) { return ::DrawText(m_hDC, text, -1, r, format); }
  BOOL TextOut(int x, int y, const CString& text) { return ::TextOut(m_hDC, x, y, text, -1); }
  CSize GetTextExtent(const CString& text) const;
  int GetClipBox(LPRECT r) const { return ::GetClipBox(m_hDC, r); }
  // Null removes the clip region. The DC works with a copy, so rgn can be deleted afterwards.
  int SelectClipRgn(CRgn* rgn) { return ::SelectClipRgn(m_hDC, rgn ? static_cast<HRGN>(*rgn) : nullptr); }
  // Can only shrink the clip area; to widen it again, restore a saved state or select another
  // region.
  int IntersectClipRect(int l, int t, int r, int b) { return ::IntersectClipRect(m_hDC, l, t, r, b); }
  int IntersectClipRect(LPCRECT r) { return ::IntersectClipRect(m_hDC, r->left, r->top, r->right, r->bottom); }
  // Returns the previous origin so that the caller can put it back.
  CPoint SetViewportOrg(int x, int y) {
    POINT old{};
    ::SetViewportOrgEx(m_hDC, x, y, &old);
    return CPoint(old);
  }
  int SetStretchBltMode(int mode) { return ::SetStretchBltMode(m_hDC, mode); }
};

// Meant for a WM_PAINT handler: BeginPaint validates the update region, and without it the system
// would keep sending the message.
class CPaintDC : public CDC {
 public:
  explicit CPaintDC(CWnd* wnd);
  ~CPaintDC() override;
  // Filled by BeginPaint and handed back to EndPaint, so callers may read rcPaint but should leave
  // the contents alone.
  PAINTSTRUCT m_ps{};

 protected:
  HWND m_hWnd;
};

class CClientDC : public CDC {
 public:
  explicit CClientDC(CWnd* wnd);
  ~CClientDC() override;

 protected:
  // A copy of the handle, so the release still names the right window if the CWnd has been
  // detached in the meantime.
  HWND m_hWnd;
};

// Covers the whole window including its frame, with the origin at the window's top left corner,
// not the client area's.
class CWindowDC : public CDC {
 public:
  explicit CWindowDC(CWnd* wnd);
  ~CWindowDC() override;

 protected:
  HWND m_hWnd;
};
