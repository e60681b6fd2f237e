/*
 * Ties system windows to CWnd objects and routes their messages to handlers. A window made through
 * CreateEx is bound to its object by a creation hook, which also installs AfxWndProc as its
 * procedure. From there a message passes through WindowProc and OnWndMsg to the message maps, and
 * what is not handled goes to the procedure that was replaced. Notifications are offered to the
 * child that sent them before the parent's own map is searched. On WM_NCDESTROY the object is
 * detached and then told to clean up. Dialog data exchange uses the same handle tables.
 */
#include "platform/mfc/Wnd.h"
#include <map>
#include <memory>
#include "platform/mfc/App.h"
#include "platform/win/Backend.h"
#include "platform/win/Dialog.h"

const CRuntimeClass CObject::classCObject = {"CObject", sizeof(CObject), nullptr, nullptr};
const CRuntimeClass CCmdTarget::classCCmdTarget = {"CCmdTarget", sizeof(CCmdTarget), nullptr, &CObject::classCObject};

const AFX_MSGMAP* CCmdTarget::GetThisMessageMap() {
  static const AFX_MSGMAP_ENTRY entries[] = {{0, 0, 0, 0, nullptr}};
  // The null base link ends each walk up the maps.
  static const AFX_MSGMAP map = {nullptr, &entries[0]};
  return &map;
}

// Returns a single entry, the most derived one that fits. If its handler declines, callers do not
// resume the search, unlike OnCmdMsg below, which goes on to later entries and base maps.
const AFX_MSGMAP_ENTRY* CCmdTarget::FindEntry(UINT message, UINT code, UINT id) const {
  for (const AFX_MSGMAP* m = GetMessageMap(); m; m = m->pfnGetBaseMap ? m->pfnGetBaseMap() : nullptr)
    for (const AFX_MSGMAP_ENTRY* e = m->lpEntries; e->pfn; ++e)
      if (e->nMessage == message && e->nCode == code && id >= e->nID && id <= e->nLastID) return e;
  return nullptr;
}

BOOL CCmdTarget::OnCmdMsg(UINT id, int code, WPARAM wParam, LPARAM lParam, LRESULT* result) {
  // Gives the thunks somewhere to write when the caller passes no result pointer.
  LRESULT ignored = 0;
  for (const AFX_MSGMAP* m = GetMessageMap(); m; m = m->pfnGetBaseMap ? m->pfnGetBaseMap() : nullptr)
    for (const AFX_MSGMAP_ENTRY* e = m->lpEntries; e->pfn; ++e)
      if (e->nMessage == WM_COMMAND && e->nCode == static_cast<UINT>(code) && id >= e->nID && id <= e->nLastID &&
          e->pfn(this, wParam, lParam, result ? result : &ignored))
        return TRUE;
  return FALSE;
}

namespace {
// Objects attached to a window. The pointers are not owned here; Detach takes an entry out.
std::map<HWND, CWnd*> g_permanent;
// Owned wrappers for windows that had no object when FromHandle was asked about them.
std::map<HWND, std::unique_ptr<CWnd>> g_temporary;
// The object waiting for its window. The creation hook binds it to the next window created and
// clears it.
CWnd* g_creating = nullptr;
// The message being dispatched, which Default passes on.
MSG g_current{};
UINT g_ctlColorType = 0;

bool WalkPreTranslateTree(MSG* msg) {
  // Climbs from the message's window through its parents and stops after the first one that is not
  // a child, because GetParent on a top-level window would return its owner.
  for (HWND h = msg->hwnd; h; h = (::GetWindowLongPtr(h, GWL_STYLE) & WS_CHILD) ? ::GetParent(h) : nullptr) {
    if (CWnd* w = CWnd::FromHandlePermanent(h))
      if (w->PreTranslateMessage(msg)) return true;
  }
  return false;
}

void InstallHook() {
  static bool installed = false;
  if (installed) return;
  installed = true;
  platform::win::SetPreTranslateHook(&WalkPreTranslateTree);
  platform::win::SetCreateHook([](HWND h) {
    if (!g_creating) return;
    CWnd* w = g_creating;
    // Cleared before anything else runs: PreSubclassWindow may create further windows, and they
    // must not be bound to this object.
    g_creating = nullptr;
    // Attaching first sets m_hWnd, so SubclassWindow finds the handle in place and only swaps the
    // procedure.
    w->Attach(h);
    w->SubclassWindow(h);
  });
}

UINT CtlColorType(UINT msg) {
  switch (msg) {
    case WM_CTLCOLOREDIT: return CTLCOLOR_EDIT;
    case WM_CTLCOLORBTN: return CTLCOLOR_BTN;
    case WM_CTLCOLORDLG: return CTLCOLOR_DLG;
    case WM_CTLCOLORSTATIC: return CTLCOLOR_STATIC;
    default: return CTLCOLOR_MSGBOX;
  }
}
}  // namespace

UINT AfxCtlColorType() { return g_ctlColorType; }

// For windows created by other means than CreateEx. Call it directly before the creation, since
// the next window made is the one bound to wnd.
void AfxHookWindowCreate(CWnd* wnd) {
  InstallHook();
  g_creating = wnd;
}
const MSG* AfxGetCurrentMessage() { return &g_current; }

IMPLEMENT_DYNAMIC(CWnd, CCmdTarget)

const AFX_MSGMAP* CWnd::GetMessageMap() const { return GetThisMessageMap(); }
const AFX_MSGMAP* CWnd::GetThisMessageMap() {
  static const AFX_MSGMAP_ENTRY entries[] = {{0, 0, 0, 0, nullptr}};
  static const AFX_MSGMAP map = {&CCmdTarget::GetThisMessageMap, &entries[0]};
  return &map;
}

CWnd::CWnd() { InstallHook(); }

CWnd::~CWnd() {
  // Derived parts are already destroyed here, so messages sent by DestroyWindow reach only CWnd's
  // own virtual functions. A class whose handlers must see the destruction has to destroy its
  // window earlier. Temporary wrappers leave the window alone.
  if (m_hWnd && !m_temporary) {
    HWND h = m_hWnd;
    if (::IsWindow(h)) {
      ::DestroyWindow(h);
    }
    // After a normal destruction AfxWndProc has detached already and this does nothing. It matters
    // when the window was gone beforehand or could not be destroyed.
    Detach();
  }
}

CWnd* CWnd::FromHandlePermanent(HWND h) {
  auto it = g_permanent.find(h);
  return it == g_permanent.end() ? nullptr : it->second;
}

// Prefers the attached object, so callers get the real derived type. Otherwise the result is a
// plain CWnd that should not be stored: it is deleted when an object attaches to the handle, or by
// a sweep after the window dies.
CWnd* CWnd::FromHandle(HWND h) {
  if (!h) return nullptr;
  if (CWnd* w = FromHandlePermanent(h)) return w;
  if (g_temporary.size() >= 64)
    for (auto it = g_temporary.begin(); it != g_temporary.end();) {
      if (::IsWindow(it->first)) ++it;
      else it = g_temporary.erase(it);
    }
  auto& slot = g_temporary[h];
  if (!slot) {
    slot = std::make_unique<CWnd>();
    // Set directly and not through Attach, which would enter the wrapper in g_permanent. The flag
    // below keeps its destructor from destroying a window it does not own.
    slot->m_hWnd = h;
    slot->m_temporary = true;
  }
  return slot.get();
}

BOOL CWnd::Attach(HWND h) {
  if (!h) return FALSE;
  m_hWnd = h;
  g_permanent[h] = this;
  g_temporary.erase(h);
  return TRUE;
}

HWND CWnd::Detach() {
  HWND h = m_hWnd;
  if (h) {
    auto it = g_permanent.find(h);
    // Another object may have attached to the same handle since, and its entry must stay.
    if (it != g_permanent.end() && it->second == this) g_permanent.erase(it);
  }
  m_hWnd = nullptr;
  return h;
}

BOOL CWnd::SubclassWindow(HWND h) {
  if (!::IsWindow(h)) return FALSE;
  if (m_hWnd != h && !Attach(h)) return FALSE;
  const auto current = reinterpret_cast<WNDPROC>(::GetWindowLongPtr(h, GWLP_WNDPROC));
  // If AfxWndProc is already installed, saving it as m_pfnSuper would make DefWindowProc call
  // itself without end.
  if (current != &AfxWndProc) {
    m_pfnSuper = current;
    ::SetWindowLongPtr(h, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&AfxWndProc));
  }
  // Runs for created and for subclassed windows alike, once the handle is valid and messages
  // already arrive here.
  PreSubclassWindow();
  return TRUE;
}

BOOL CWnd::SubclassDlgItem(UINT id, CWnd* parent) {
  HWND h = parent ? ::GetDlgItem(parent->m_hWnd, static_cast<int>(id)) : nullptr;
  return h ? SubclassWindow(h) : FALSE;
}

HWND CWnd::UnsubclassWindow() {
  // The procedure is restored before Detach, which clears the handle needed for it.
  if (m_pfnSuper) ::SetWindowLongPtr(m_hWnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(m_pfnSuper));
  m_pfnSuper = nullptr;
  return Detach();
}

// An override may edit the structure, since CreateEx reads its values back from it, or return
// FALSE to cancel the creation.
BOOL CWnd::PreCreateWindow(CREATESTRUCT&) { return TRUE; }

BOOL CWnd::Create(LPCTSTR className, LPCTSTR title, DWORD style, const RECT& r, CWnd* parent, UINT id, void*) {
  return CreateEx(0, className, title, style | WS_CHILD, r, parent, id);
}

// Converts edges to a size: (10, 20, 110, 70) becomes position 10, 20 and size 100 by 50. The
// control ID travels in the menu parameter, as the system expects for child windows.
BOOL CWnd::CreateEx(DWORD exStyle, LPCTSTR className, LPCTSTR title, DWORD style, const RECT& r, CWnd* parent,
                    UINT id, LPVOID param) {
  return CreateEx(exStyle, className, title, style, r.left, r.top, r.right - r.left, r.bottom - r.top,
                  parent ? parent->m_hWnd : nullptr, reinterpret_cast<HMENU>(static_cast<std::uintptr_t>(id)), param);
}

BOOL CWnd::CreateEx(DWORD exStyle, LPCTSTR className, LPCTSTR title, DWORD style, int x, int y, int w, int h,
                    HWND parent, HMENU idOrMenu, LPVOID param) {
  platform::win::RegisterStandardClasses();
  // The structure lists height before width and y before x, the reverse of the parameters.
  CREATESTRUCT cs{param, nullptr, idOrMenu, parent, h, w, y, x, static_cast<LONG>(style), title, className, exStyle};
  if (!PreCreateWindow(cs)) return FALSE;
  if (!cs.lpszClass) cs.lpszClass = AfxRegisterWndClass(CS_DBLCLKS, ::LoadCursor(nullptr, IDC_ARROW));
  // Set only after PreCreateWindow, so that windows created by an override are not bound to this
  // object.
  g_creating = this;
  HWND made = ::CreateWindowEx(cs.dwExStyle, cs.lpszClass, cs.lpszName, static_cast<DWORD>(cs.style), cs.x, cs.y,
                               cs.cx, cs.cy, cs.hwndParent, cs.hMenu, nullptr, cs.lpCreateParams);
  // If creation failed before the hook ran, the pointer would otherwise be bound to the next
  // unrelated window.
  g_creating = nullptr;
  if (!made) {
    // The hook may have attached a window that was destroyed again before creation finished.
    if (m_hWnd && !::IsWindow(m_hWnd)) Detach();
    return FALSE;
  }
  return TRUE;
}

BOOL CWnd::DestroyWindow() {
  if (!m_hWnd) return FALSE;
  // The object may have deleted itself in PostNcDestroy by the time this returns, so nothing may
  // touch its members afterwards.
  return ::DestroyWindow(m_hWnd);
}

LRESULT AfxWndProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  CWnd* w = CWnd::FromHandlePermanent(hwnd);
  if (!w) return ::DefWindowProc(hwnd, message, wParam, lParam);
  // Handlers often send further messages, which re-enter this function. Saving and restoring lets
  // Default in the outer handler still see its own message.
  const MSG saved = g_current;
  g_current = MSG{hwnd, message, wParam, lParam, ::GetMessageTime(), {}};
  const LRESULT r = w->WindowProc(message, wParam, lParam);
  g_current = saved;
  if (message == WM_NCDESTROY) {
    // The window is gone: detach, then let the object clean up (frames and views delete themselves).
    if (CWnd::FromHandlePermanent(hwnd) == w) {
      w->Detach();
      w->m_pfnSuper = nullptr;
      // Must come last, as the object may delete itself here.
      w->PostNcDestroy();
    }
  }
  return r;
}

LRESULT CWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  LRESULT result = 0;
  if (!OnWndMsg(message, wParam, lParam, &result)) result = DefWindowProc(message, wParam, lParam);
  return result;
}

LRESULT CWnd::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  // For a subclassed control this is its original procedure, which gives it its standard look and
  // behaviour.
  if (m_pfnSuper) return ::CallWindowProc(m_pfnSuper, m_hWnd, message, wParam, lParam);
  return ::DefWindowProc(m_hWnd, message, wParam, lParam);
}

// Forwards the message as it arrived, so changing a handler's arguments has no effect on it. It
// makes sense only while a message is being handled.
LRESULT CWnd::Default() {
  return DefWindowProc(g_current.message, g_current.wParam, g_current.lParam);
}

// Returns TRUE when a handler took the message; otherwise WindowProc passes it on for default
// processing.
BOOL CWnd::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
  if (message == WM_COMMAND) {
    if (OnCommand(wParam, lParam)) {
      *result = 0;
      return TRUE;
    }
    return FALSE;
  }
  if (message == WM_NOTIFY) return OnNotify(wParam, lParam, result);
  if (message == WM_DRAWITEM) {
    auto* dis = reinterpret_cast<LPDRAWITEMSTRUCT>(lParam);
    // An owner-drawn control with its own object gets the first chance to paint itself. If it
    // declines, the lookup below tries this window's map.
    if (CWnd* child = dis ? FromHandlePermanent(dis->hwndItem) : nullptr)
      if (child != this && child->OnChildNotify(message, wParam, lParam, result)) {
        *result = TRUE;
        return TRUE;
      }
  }
  UINT lookup = message;
  if (message >= WM_CTLCOLOREDIT && message <= WM_CTLCOLORSTATIC) {
    g_ctlColorType = CtlColorType(message);
    if (CWnd* child = FromHandlePermanent(reinterpret_cast<HWND>(lParam)))
      if (child != this && child->OnChildNotify(message, wParam, lParam, result)) return TRUE;
    // Set again because the child's handler may have caused another colour message that overwrote
    // it.
    g_ctlColorType = CtlColorType(message);
    // The separate colour messages share one map entry; AfxCtlColorType tells a handler which kind
    // arrived.
    lookup = WM_CTLCOLOR;
  }
  if (const AFX_MSGMAP_ENTRY* e = FindEntry(lookup, 0, 0)) {
    *result = 0;
    if (e->pfn(this, wParam, lParam, result)) return TRUE;
  }
  return FALSE;
}

BOOL CWnd::OnCommand(WPARAM wParam, LPARAM lParam) {
  // The low word is the ID and the high word the notification code: 0x030003E9 is code 0x300
  // (EN_CHANGE) from control 1001. Menu commands have no control handle and skip the child.
  const UINT id = LOWORD(wParam);
  const int code = HIWORD(wParam);
  if (HWND ctrl = reinterpret_cast<HWND>(lParam)) {
    if (CWnd* child = FromHandlePermanent(ctrl))
      if (child != this && child->OnChildNotify(WM_COMMAND, wParam, lParam, nullptr)) return TRUE;
  }
  return OnCmdMsg(id, code, wParam, lParam, nullptr);
}

BOOL CWnd::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) {
  auto* h = reinterpret_cast<NMHDR*>(lParam);
  if (!h) return FALSE;
  if (CWnd* child = FromHandlePermanent(h->hwndFrom))
    if (child != this && child->OnChildNotify(WM_NOTIFY, wParam, lParam, result)) return TRUE;
  // Searches by itself instead of through FindEntry, so that a declining handler does not end the
  // search.
  for (const AFX_MSGMAP* m = GetMessageMap(); m; m = m->pfnGetBaseMap ? m->pfnGetBaseMap() : nullptr)
    for (const AFX_MSGMAP_ENTRY* e = m->lpEntries; e->pfn; ++e)
      if (e->nMessage == WM_NOTIFY && e->nCode == h->code && h->idFrom >= e->nID && h->idFrom <= e->nLastID &&
          e->pfn(this, wParam, lParam, result))
        return TRUE;
  return FALSE;
}

// A notification that the parent reflects back to the control that sent it.
BOOL CWnd::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
  LRESULT ignored = 0;
  // OnCommand passes no result pointer, yet the thunks may write through it.
  if (!result) result = &ignored;
  if (message == WM_COMMAND) {
    // Reflected entries are stored with ID 0, because the control handles only its own
    // notifications.
    if (const AFX_MSGMAP_ENTRY* e = FindEntry(WM_REFLECT_BASE + WM_COMMAND, HIWORD(wParam), 0))
      return e->pfn(this, wParam, lParam, result) ? TRUE : FALSE;
    return FALSE;
  }
  if (message == WM_NOTIFY) {
    auto* h = reinterpret_cast<NMHDR*>(lParam);
    if (const AFX_MSGMAP_ENTRY* e = FindEntry(WM_REFLECT_BASE + WM_NOTIFY, h->code, 0))
      return e->pfn(this, wParam, lParam, result) ? TRUE : FALSE;
    return FALSE;
  }
  if (message >= WM_CTLCOLOREDIT && message <= WM_CTLCOLORSTATIC) {
    // The thunk receives the CTLCOLOR_ type in place of the child's handle, which the control
    // already knows.
    if (const AFX_MSGMAP_ENTRY* e = FindEntry(WM_REFLECT_BASE + WM_CTLCOLOR, 0, 0))
      return e->pfn(this, wParam, static_cast<LPARAM>(CtlColorType(message)), result) ? TRUE : FALSE;
    return FALSE;
  }
  return FALSE;
}

BOOL CWnd::PreTranslateMessage(MSG*) { return FALSE; }

// TRUE copies from the controls into the variables, FALSE the other way. The result is FALSE if
// any exchange step failed.
BOOL CWnd::UpdateData(BOOL saveAndValidate) {
  CDataExchange dx(this, saveAndValidate);
  DoDataExchange(&dx);
  return dx.m_failed ? FALSE : TRUE;
}

BOOL CWnd::ModifyStyle(DWORD remove, DWORD add, UINT swpFlags) {
  // Removal comes first, so a bit named in both masks ends up set. FALSE means that nothing
  // changed, not that an error occurred.
  const DWORD s = GetStyle(), n = (s & ~remove) | add;
  if (s == n) return FALSE;
  ::SetWindowLongPtr(m_hWnd, GWL_STYLE, static_cast<LONG_PTR>(n));
  // Pass SWP_FRAMECHANGED when the change affects the border or caption, or the old frame stays.
  // With 0 this call is skipped.
  if (swpFlags) ::SetWindowPos(m_hWnd, nullptr, 0, 0, 0, 0, swpFlags | SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  return TRUE;
}

BOOL CWnd::ModifyStyleEx(DWORD remove, DWORD add, UINT swpFlags) {
  const DWORD s = GetExStyle(), n = (s & ~remove) | add;
  if (s == n) return FALSE;
  ::SetWindowLongPtr(m_hWnd, GWL_EXSTYLE, static_cast<LONG_PTR>(n));
  if (swpFlags) ::SetWindowPos(m_hWnd, nullptr, 0, 0, 0, 0, swpFlags | SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  return TRUE;
}

BOOL CWnd::SetWindowPos(const CWnd* after, int x, int y, int cx, int cy, UINT flags) {
  HWND a = nullptr;
  // The special positions are small numbers disguised as pointers, so they must be recognised
  // before after is dereferenced.
  if (after == reinterpret_cast<const CWnd*>(HWND_TOPMOST)) a = HWND_TOPMOST;
  else if (after == reinterpret_cast<const CWnd*>(HWND_NOTOPMOST)) a = HWND_NOTOPMOST;
  else if (after == reinterpret_cast<const CWnd*>(HWND_BOTTOM)) a = HWND_BOTTOM;
  else if (after) a = after->m_hWnd;
  return ::SetWindowPos(m_hWnd, a, x, y, cx, cy, flags);
}

// Treats the rectangle as two adjacent points, top left and bottom right.
void CWnd::ClientToScreen(LPRECT r) const {
  ::ClientToScreen(m_hWnd, reinterpret_cast<POINT*>(&r->left));
  ::ClientToScreen(m_hWnd, reinterpret_cast<POINT*>(&r->right));
}

void CWnd::ScreenToClient(LPRECT r) const {
  ::ScreenToClient(m_hWnd, reinterpret_cast<POINT*>(&r->left));
  ::ScreenToClient(m_hWnd, reinterpret_cast<POINT*>(&r->right));
}

int CWnd::ReleaseDC(CDC* dc) {
  if (!dc) return 0;
  HDC h = dc->m_hDC;
  const int r = ::ReleaseDC(m_hWnd, h);
  // Clears the wrapper so that it cannot draw on a DC that has been given back.
  dc->Detach();
  return r;
}

void CWnd::GetWindowText(CString& out) const {
  const int n = ::GetWindowTextLength(m_hWnd);
  // One extra character for the terminator. The reported length can exceed the real text, so the
  // string below is built up to the first null.
  std::wstring buf(static_cast<std::size_t>(n) + 1, L'\0');
  ::GetWindowText(m_hWnd, buf.data(), n + 1);
  buf.resize(static_cast<std::size_t>(n));
  out = CString(buf.c_str());
}

void CWnd::SendMessageToDescendants(UINT msg, WPARAM wParam, LPARAM lParam, BOOL deep) {
  // The next sibling is read after the message was handled, so a handler that destroys its window
  // cuts the walk short.
  for (HWND c = ::GetWindow(m_hWnd, GW_CHILD); c; c = ::GetWindow(c, GW_HWNDNEXT)) {
    ::SendMessage(c, msg, wParam, lParam);
    if (deep) FromHandle(c)->SendMessageToDescendants(msg, wParam, lParam, TRUE);
  }
}

void CWnd::CenterWindow(CWnd* alternate) {
  RECT area{};
  HWND owner = alternate ? alternate->m_hWnd : ::GetWindow(m_hWnd, GW_OWNER);
  // A child is placed in its parent's client coordinates, which start at 0, 0. Other windows use
  // screen coordinates and centre on the owner, or on the work area if the owner is hidden or
  // minimised.
  if (GetStyle() & WS_CHILD) {
    ::GetClientRect(::GetParent(m_hWnd), &area);
  } else if (owner && ::IsWindowVisible(owner) && !::IsIconic(owner)) {
    ::GetWindowRect(owner, &area);
  } else {
    ::SystemParametersInfo(SPI_GETWORKAREA, 0, &area, 0);
  }
  RECT r{};
  ::GetWindowRect(m_hWnd, &r);
  // A width of 300 in an area from 0 to 800 gives x = (800 - 300) / 2 = 250. A window wider than
  // the area starts outside it, since nothing is clamped.
  const int w = r.right - r.left, h = r.bottom - r.top;
  ::SetWindowPos(m_hWnd, nullptr, area.left + (area.right - area.left - w) / 2, area.top + (area.bottom - area.top - h) / 2,
                 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

// The window keeps the handle and not a copy, so font must live as long as it is in use. Null
// selects the system font, for which GetFont returns null.
void CWnd::SetFont(CFont* font, BOOL redraw) {
  SendMessage(WM_SETFONT, reinterpret_cast<WPARAM>(font ? static_cast<HFONT>(*font) : nullptr), redraw);
}

CFont* CWnd::GetFont() const {
  return CFont::FromHandle(reinterpret_cast<HFONT>(SendMessage(WM_GETFONT)));
}

BOOL CWnd::SetMenu(CMenu*) { return TRUE; }

int CWnd::MessageBox(LPCTSTR text, LPCTSTR caption, UINT type) { return AfxMessageBoxIn(m_hWnd, text, caption, type); }

// Default handlers: the message goes on to the window's original procedure.
int CWnd::OnCreate(LPCREATESTRUCT) { return static_cast<int>(Default()); }
void CWnd::OnDestroy() { Default(); }
void CWnd::OnNcDestroy() { Default(); }
void CWnd::OnPaint() { Default(); }
BOOL CWnd::OnEraseBkgnd(CDC*) { return static_cast<BOOL>(Default()); }
void CWnd::OnSize(UINT, int, int) { Default(); }
void CWnd::OnMove(int, int) { Default(); }
void CWnd::OnMoving(UINT, LPRECT) { Default(); }
void CWnd::OnTimer(UINT_PTR) { Default(); }
void CWnd::OnLButtonDown(UINT, CPoint) { Default(); }
void CWnd::OnLButtonUp(UINT, CPoint) { Default(); }
void CWnd::OnLButtonDblClk(UINT, CPoint) { Default(); }
void CWnd::OnRButtonDown(UINT, CPoint) { Default(); }
void CWnd::OnRButtonUp(UINT, CPoint) { Default(); }
void CWnd::OnMouseMove(UINT, CPoint) { Default(); }
BOOL CWnd::OnMouseWheel(UINT, short, CPoint) { return static_cast<BOOL>(Default()); }
void CWnd::OnMouseHover(UINT, CPoint) { Default(); }
void CWnd::OnMouseLeave() { Default(); }
LRESULT CWnd::OnNcHitTest(CPoint) { return Default(); }
void CWnd::OnNcCalcSize(BOOL, NCCALCSIZE_PARAMS*) { Default(); }
void CWnd::OnNcPaint() { Default(); }
BOOL CWnd::OnNcActivate(BOOL) { return static_cast<BOOL>(Default()); }
void CWnd::OnNcLButtonDown(UINT, CPoint) { Default(); }
void CWnd::OnNcLButtonUp(UINT, CPoint) { Default(); }
void CWnd::OnNcLButtonDblClk(UINT, CPoint) { Default(); }
void CWnd::OnNcMouseMove(UINT, CPoint) { Default(); }
void CWnd::OnGetMinMaxInfo(MINMAXINFO*) { Default(); }
HBRUSH CWnd::OnCtlColor(CDC*, CWnd*, UINT) { return reinterpret_cast<HBRUSH>(Default()); }
BOOL CWnd::OnSetCursor(CWnd*, UINT, UINT) { return static_cast<BOOL>(Default()); }
void CWnd::OnKeyDown(UINT, UINT, UINT) { Default(); }
void CWnd::OnKeyUp(UINT, UINT, UINT) { Default(); }
void CWnd::OnChar(UINT, UINT, UINT) { Default(); }
void CWnd::OnClose() { Default(); }
void CWnd::OnShowWindow(BOOL, UINT) { Default(); }
void CWnd::OnSetFocus(CWnd*) { Default(); }
void CWnd::OnKillFocus(CWnd*) { Default(); }
void CWnd::OnActivate(UINT, CWnd*, BOOL) { Default(); }
void CWnd::OnDrawItem(int, LPDRAWITEMSTRUCT) { Default(); }
void CWnd::OnCaptureChanged(CWnd*) { Default(); }
void CWnd::OnSysCommand(UINT, LPARAM) { Default(); }
void CWnd::OnWindowPosChanged(WINDOWPOS*) { Default(); }

LPCTSTR AfxRegisterWndClass(UINT classStyle, HCURSOR cursor, HBRUSH background, HICON) {
  // Keeps the name strings alive for the whole run, so the returned pointers stay valid.
  static std::map<std::wstring, std::wstring> names;
  // Equal style, cursor and brush yield the same name and share one class: style 8, cursor 65539
  // and no brush give "Afx:8:65539:0".
  const std::wstring key = L"Afx:" + std::to_wstring(classStyle) + L":" +
                           std::to_wstring(reinterpret_cast<std::uintptr_t>(cursor)) + L":" +
                           std::to_wstring(reinterpret_cast<std::uintptr_t>(background));
  auto& name = names[key];
  if (name.empty()) name = key;
  WNDCLASSW wc{};
  if (!::GetClassInfo(nullptr, name.c_str(), &wc)) {
    wc.style = classStyle;
    // Subclassing later saves this as m_pfnSuper, so unhandled messages end in the system's
    // default.
    wc.lpfnWndProc = &::DefWindowProc;
    wc.hCursor = cursor;
    wc.hbrBackground = background;
    wc.lpszClassName = name.c_str();
    ::RegisterClass(&wc);
  }
  return name.c_str();
}

void DDX_Control(CDataExchange* dx, int id, CWnd& control) {
  // UpdateData can run many times, and the control is subclassed only on the first pass.
  if (control.m_hWnd) return;
  control.SubclassDlgItem(static_cast<UINT>(id), dx->m_pDlgWnd);
}

void DDX_Text(CDataExchange* dx, int id, CString& value) {
  HWND h = ::GetDlgItem(dx->m_pDlgWnd->m_hWnd, id);
  if (!h) return;
  if (dx->m_bSaveAndValidate) CWnd::FromHandle(h)->GetWindowText(value);
  else ::SetWindowText(h, value);
}

void DDX_Text(CDataExchange* dx, int id, int& value) {
  HWND h = ::GetDlgItem(dx->m_pDlgWnd->m_hWnd, id);
  if (!h) return;
  if (dx->m_bSaveAndValidate) {
    CString s;
    CWnd::FromHandle(h)->GetWindowText(s);
    try {
      // Throws for text without a leading number or out of range, and value then keeps its old
      // content. Trailing characters are ignored, so "12abc" yields 12.
      value = std::stoi(s.str());
    } catch (...) {
      dx->Fail();
    }
  } else {
    ::SetWindowText(h, std::to_wstring(value).c_str());
  }
}
