/*
 * Creates GDI objects and device contexts for the wrapper classes and finds wrappers for raw
 * handles. Creation calls hand their new handle to CGdiObject::Attach, which makes the wrapper its
 * owner. Handles that come back from the system, such as the object displaced by a select, go
 * through Temporary, which keeps a table per wrapper type. DC wrappers have their own table, used
 * by CDC::FromHandle and CDC::DeleteDC. The paint, client and window DCs acquire in the
 * constructor and release in the destructor.
 */
#include "platform/mfc/Gdi.h"
#include <map>
#include <memory>
#include "platform/mfc/Wnd.h"
#include "platform/win/DcPixels.h"

namespace {
// Wrappers of dead handles are dropped now and then so that the tables stay small.
template <class Map, class Alive>
void Sweep(Map& m, Alive alive) {
  // With 63 entries nothing is scanned and dead ones stay; from 64 on each lookup walks the whole
  // table.
  if (m.size() < 64) return;
  for (auto it = m.begin(); it != m.end();) {
    // An erase already yields the next position, so the iterator is advanced by hand only past
    // live handles.
    if (alive(it->first)) ++it;
    else it = m.erase(it);
  }
}

// The table is a static local of the template, so the same handle asked for as CPen and as
// CGdiObject gives two separate wrappers.
template <class T, class H>
T* Temporary(H h) {
  static std::map<H, std::unique_ptr<T>> wrappers;
  if (!h) return nullptr;
  // Sweeping before the lookup keeps the wrapper returned here out of its reach. Pointers from
  // earlier calls dangle once their handle has died and been swept.
  Sweep(wrappers, [](H x) { return platform::win::IsLiveGdiObject(x); });
  auto& slot = wrappers[h];
  if (!slot) slot = std::make_unique<T>();
  // A temporary wrapper never owns the object it shows.
  slot->m_hObject = h;
  return slot.get();
}

std::map<HDC, std::unique_ptr<CDC>>& TemporaryDcs() {
  static std::map<HDC, std::unique_ptr<CDC>> dcs;
  return dcs;
}
}  // namespace

// Null is refused before the old object is deleted, so a failed creation leaves the wrapper as it
// was. h must not be the handle already held, which would be deleted and then stored.
BOOL CGdiObject::Attach(HGDIOBJ h) {
  if (!h) return FALSE;
  DeleteObject();
  m_hObject = h;
  return TRUE;
}

HGDIOBJ CGdiObject::Detach() {
  HGDIOBJ h = m_hObject;
  m_hObject = nullptr;
  return h;
}

// The handle is forgotten even if the system refuses the deletion, so the destructor does not try
// again.
BOOL CGdiObject::DeleteObject() {
  if (!m_hObject) return FALSE;
  const BOOL ok = ::DeleteObject(m_hObject);
  m_hObject = nullptr;
  return ok;
}

BOOL CGdiObject::CreateStockObject(int index) { return Attach(::GetStockObject(index)); }

BOOL CPen::CreatePen(int style, int width, COLORREF color) { return Attach(::CreatePen(style, width, color)); }
BOOL CBrush::CreateSolidBrush(COLORREF color) { return Attach(::CreateSolidBrush(color)); }

CBrush* CBrush::FromHandle(HBRUSH h) {
  CBrush* b = Temporary<CBrush, HGDIOBJ>(h);
  return b;
}

BOOL CFont::CreateFont(int height, int width, int escapement, int orientation, int weight, BYTE italic, BYTE underline,
                       BYTE strikeOut, BYTE charSet, BYTE outPrecision, BYTE clipPrecision, BYTE quality,
                       BYTE pitchAndFamily, LPCTSTR face) {
  return Attach(::CreateFont(height, width, escapement, orientation, weight, italic, underline, strikeOut, charSet,
                             outPrecision, clipPrecision, quality, pitchAndFamily, face));
}

BOOL CFont::CreateFontIndirect(const LOGFONT* lf) { return Attach(::CreateFontIndirect(lf)); }

BOOL CFont::CreatePointFont(int pointSize, LPCTSTR face, void*) {
  // The negative height asks for a character height instead of a cell height, and the 36 rounds to
  // the nearest pixel: 90 (9 pt) gives 864 + 36 = 900, and -900 / 72 = -12.
  return CreateFont(-(pointSize * 96 / 10 + 36) / 72, 0, 0, 0, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0, face);
}

CFont* CFont::FromHandle(HFONT h) { return Temporary<CFont, HGDIOBJ>(h); }

BOOL CBitmap::CreateCompatibleBitmap(CDC* dc, int width, int height) {
  return Attach(::CreateCompatibleBitmap(dc ? dc->m_hDC : nullptr, width, height));
}

BOOL CBitmap::CreateBitmap(int width, int height, UINT planes, UINT bitsPerPixel, const void* bits) {
  return Attach(::CreateBitmap(width, height, planes, bitsPerPixel, bits));
}

CBitmap* CBitmap::FromHandle(HBITMAP h) { return Temporary<CBitmap, HGDIOBJ>(h); }

// Destroying a CDC leaves its DC alone, which lets the table drop wrappers without touching a DC
// the caller owns.
CDC::~CDC() = default;

CDC* CDC::FromHandle(HDC h) {
  if (!h) return nullptr;
  Sweep(TemporaryDcs(), [](HDC x) { return platform::win::IsLiveDc(x); });
  auto& slot = TemporaryDcs()[h];
  if (!slot) slot = std::make_unique<CDC>();
  slot->m_hDC = h;
  return slot.get();
}

BOOL CDC::CreateCompatibleDC(CDC* dc) {
  m_hDC = ::CreateCompatibleDC(dc ? dc->m_hDC : nullptr);
  return m_hDC != nullptr;
}

BOOL CDC::DeleteDC() {
  if (!m_hDC) return FALSE;
  const BOOL ok = ::DeleteDC(m_hDC);
  TemporaryDcs().erase(m_hDC);
  m_hDC = nullptr;
  return ok;
}

CGdiObject* CDC::SelectStockObject(int index) {
  return Temporary<CGdiObject, HGDIOBJ>(::SelectObject(m_hDC, ::GetStockObject(index)));
}

// Returns the pen selected before, for the caller to select back later, or null when the selection
// fails.
CPen* CDC::SelectObject(CPen* pen) {
  return Temporary<CPen, HGDIOBJ>(::SelectObject(m_hDC, pen ? pen->m_hObject : nullptr));
}
CBrush* CDC::SelectObject(CBrush* brush) {
  return Temporary<CBrush, HGDIOBJ>(::SelectObject(m_hDC, brush ? brush->m_hObject : nullptr));
}
CFont* CDC::SelectObject(CFont* font) {
  return Temporary<CFont, HGDIOBJ>(::SelectObject(m_hDC, font ? font->m_hObject : nullptr));
}
CBitmap* CDC::SelectObject(CBitmap* bitmap) {
  return Temporary<CBitmap, HGDIOBJ>(::SelectObject(m_hDC, bitmap ? bitmap->m_hObject : nullptr));
}

void CDC::FillSolidRect(LPCRECT r, COLORREF c) {
  HBRUSH b = ::CreateSolidBrush(c);
  ::FillRect(m_hDC, r, b);
  ::DeleteObject(b);
}

CSize CDC::GetTextExtent(const CString& text) const {
  SIZE s{};
  ::GetTextExtentPoint32(m_hDC, text, text.GetLength(), &s);
  return CSize(s.cx, s.cy);
}

// wnd must not be null here. The two classes below accept null and then get the DC of the whole
// screen.
CPaintDC::CPaintDC(CWnd* wnd) : m_hWnd(wnd->m_hWnd) { m_hDC = ::BeginPaint(m_hWnd, &m_ps); }
CPaintDC::~CPaintDC() {
  ::EndPaint(m_hWnd, &m_ps);
  m_hDC = nullptr;
}

CClientDC::CClientDC(CWnd* wnd) : m_hWnd(wnd ? wnd->m_hWnd : nullptr) { m_hDC = ::GetDC(m_hWnd); }
CClientDC::~CClientDC() {
  ::ReleaseDC(m_hWnd, m_hDC);
  m_hDC = nullptr;
}

CWindowDC::CWindowDC(CWnd* wnd) : m_hWnd(wnd ? wnd->m_hWnd : nullptr) { m_hDC = ::GetWindowDC(m_hWnd); }
CWindowDC::~CWindowDC() {
  ::ReleaseDC(m_hWnd, m_hDC);
  m_hDC = nullptr;
}
