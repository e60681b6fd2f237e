// CWnd: a C++ object attached to a window, with virtual hooks and message-map handlers whose
// default handling passes the message on to the window's original procedure.
#pragma once
#include "platform/core/CString.h"
#include "platform/mfc/Gdi.h"
#include "platform/mfc/Object.h"

// Pointers to these two are enough here; CDataExchange is defined further down, once CWnd is
// complete.
class CDataExchange;
class CMenu;

// The inline members hand m_hWnd to the Win32 function of the same name without testing it, so
// they expect a window to be attached. Inside this class and its subclasses an unqualified
// SendMessage or ShowWindow finds the member, so the Win32 function has to be written with a
// leading ::.
class CWnd : public CCmdTarget {
  DECLARE_DYNAMIC(CWnd)

 public:
  CWnd();
  ~CWnd() override;
  // A copy would be a second object claiming the same handle, so copying is ruled out.
  CWnd(const CWnd&) = delete;
  CWnd& operator=(const CWnd&) = delete;

  // Null while no window is attached, and null again once a modal dialog has ended; handlers that
  // may close the window test it before going on.
  HWND m_hWnd = nullptr;
  operator HWND() const { return m_hWnd; }
  HWND GetSafeHwnd() const { return m_hWnd; }
  // The object attached to a window, or a temporary wrapper for a window without one.
  static CWnd* FromHandle(HWND h);
  static CWnd* FromHandlePermanent(HWND h);
  BOOL Attach(HWND h);
  HWND Detach();
  BOOL SubclassWindow(HWND h);
  BOOL SubclassDlgItem(UINT id, CWnd* parent);
  HWND UnsubclassWindow();

  virtual BOOL Create(LPCTSTR className, LPCTSTR title, DWORD style, const RECT& rect, CWnd* parent, UINT id,
                      void* context = nullptr);
  // As in the Win32 call, idOrMenu is a menu for a top-level window and the control id for a
  // child. A subclass that overrides this overload hides the one below unless it adds a using
  // declaration.
  virtual BOOL CreateEx(DWORD exStyle, LPCTSTR className, LPCTSTR title, DWORD style, int x, int y, int w, int h,
                        HWND parent, HMENU idOrMenu, LPVOID param = nullptr);
  BOOL CreateEx(DWORD exStyle, LPCTSTR className, LPCTSTR title, DWORD style, const RECT& r, CWnd* parent, UINT id,
                LPVOID param = nullptr);
  virtual BOOL DestroyWindow();

  // Virtual hooks.
  virtual LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam);
  virtual BOOL OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result);
  virtual LRESULT DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam);
  virtual BOOL PreTranslateMessage(MSG* msg);
  // cs is a reference, so an override can change the style, class or position before the window is
  // made.
  virtual BOOL PreCreateWindow(CREATESTRUCT& cs);
  virtual void PreSubclassWindow() {}
  virtual void PostNcDestroy() {}
  virtual BOOL OnCommand(WPARAM wParam, LPARAM lParam);
  virtual BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result);
  virtual BOOL OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result);
  // One override serves both directions: m_bSaveAndValidate in dx says whether values go from the
  // controls into the members (TRUE) or back out to the controls.
  virtual void DoDataExchange(CDataExchange* dx) {}
  BOOL UpdateData(BOOL saveAndValidate = TRUE);
  // Takes no parameters because it passes on the message now being handled with its original ones;
  // a handler that changes its own arguments doesn't change what default handling sees.
  LRESULT Default();

  // Window operations.
  DWORD GetStyle() const { return static_cast<DWORD>(::GetWindowLongPtr(m_hWnd, GWL_STYLE)); }
  DWORD GetExStyle() const { return static_cast<DWORD>(::GetWindowLongPtr(m_hWnd, GWL_EXSTYLE)); }
  BOOL ModifyStyle(DWORD remove, DWORD add, UINT swpFlags = 0);
  BOOL ModifyStyleEx(DWORD remove, DWORD add, UINT swpFlags = 0);
  int GetDlgCtrlID() const { return ::GetDlgCtrlID(m_hWnd); }
  // A missing control has to come out as null, since callers test the result before binding a
  // control. The object may be a temporary wrapper, so store the HWND rather than this pointer.
  CWnd* GetDlgItem(int id) const { return FromHandle(::GetDlgItem(m_hWnd, id)); }
  // For a popup, Win32 returns the owner here, so this isn't purely the parent link.
  CWnd* GetParent() const { return FromHandle(::GetParent(m_hWnd)); }
  // Reads the owner link alone: a child window has no owner, and the search doesn't fall back to
  // its parent.
  CWnd* GetOwner() const { return FromHandle(::GetWindow(m_hWnd, GW_OWNER)); }
  // Despite the index name, writing GWLP_HWNDPARENT on a top-level window changes its owner, not
  // its parent. A null owner clears the link.
  void SetOwner(CWnd* owner) { ::SetWindowLongPtr(m_hWnd, GWLP_HWNDPARENT, reinterpret_cast<LONG_PTR>(owner ? owner->m_hWnd : nullptr)); }
  CWnd* SetParent(CWnd* parent) { return FromHandle(::SetParent(m_hWnd, parent ? parent->m_hWnd : nullptr)); }
  // GA_ROOT climbs parent links but not owner links, so an owned dialog yields itself rather than
  // the main window.
  CWnd* GetTopLevelParent() const { return FromHandle(::GetAncestor(m_hWnd, GA_ROOT)); }
  // The result says whether the window was visible before the call, not whether the call worked.
  BOOL ShowWindow(int cmd) { return ::ShowWindow(m_hWnd, cmd); }
  void MoveWindow(int x, int y, int w, int h, BOOL repaint = TRUE) { ::MoveWindow(m_hWnd, x, y, w, h, repaint); }
  // Win32 wants a size, not the far corner: {10, 20, 110, 70} becomes position 10, 20 and size 100
  // by 50.
  void MoveWindow(LPCRECT r, BOOL repaint = TRUE) {
    ::MoveWindow(m_hWnd, r->left, r->top, r->right - r->left, r->bottom - r->top, repaint);
  }
  BOOL SetWindowPos(const CWnd* after, int x, int y, int cx, int cy, UINT flags);
  void GetWindowRect(LPRECT r) const { ::GetWindowRect(m_hWnd, r); }
  void GetClientRect(LPRECT r) const { ::GetClientRect(m_hWnd, r); }
  void ClientToScreen(LPPOINT p) const { ::ClientToScreen(m_hWnd, p); }
  void ClientToScreen(LPRECT r) const;
  void ScreenToClient(LPPOINT p) const { ::ScreenToClient(m_hWnd, p); }
  void ScreenToClient(LPRECT r) const;
  // A RECT is laid out as two POINTs, left/top and right/bottom, hence the cast and the count of
  // 2. A null target means screen coordinates.
  void MapWindowPoints(CWnd* to, LPRECT r) const {
    ::MapWindowPoints(m_hWnd, to ? to->m_hWnd : nullptr, reinterpret_cast<POINT*>(r), 2);
  }
  void MapWindowPoints(CWnd* to, LPPOINT p, UINT n) const { ::MapWindowPoints(m_hWnd, to ? to->m_hWnd : nullptr, p, n); }
  void Invalidate(BOOL erase = TRUE) { ::InvalidateRect(m_hWnd, nullptr, erase); }
  void InvalidateRect(LPCRECT r, BOOL erase = TRUE) { ::InvalidateRect(m_hWnd, r, erase); }
  void ValidateRect(LPCRECT r) { ::ValidateRect(m_hWnd, r); }
  void UpdateWindow() { ::UpdateWindow(m_hWnd); }
  // With both r and rgn null the whole client area is redrawn. RDW_UPDATENOW in the default flags
  // makes the painting happen before the call returns, unlike Invalidate, which leaves it for a
  // later WM_PAINT.
  BOOL RedrawWindow(LPCRECT r = nullptr, CRgn* rgn = nullptr, UINT flags = RDW_INVALIDATE | RDW_UPDATENOW | RDW_ERASE) {
    return ::RedrawWindow(m_hWnd, r, rgn ? static_cast<HRGN>(*rgn) : nullptr, flags);
  }
  // A DC from here or from GetWindowDC is borrowed and has to be given back through ReleaseDC.
  // GetWindowDC also covers the frame and caption, with its origin at the window's corner.
  CDC* GetDC() { return CDC::FromHandle(::GetDC(m_hWnd)); }
  CDC* GetWindowDC() { return CDC::FromHandle(::GetWindowDC(m_hWnd)); }
  int ReleaseDC(CDC* dc);
  // With a null proc the ticks arrive as WM_TIMER and reach OnTimer; with a proc, default
  // dispatching calls that instead.
  UINT_PTR SetTimer(UINT_PTR id, UINT elapse, TIMERPROC proc = nullptr) { return ::SetTimer(m_hWnd, id, elapse, proc); }
  BOOL KillTimer(UINT_PTR id) { return ::KillTimer(m_hWnd, id); }
  // The result is the window that held the capture before, and likewise for SetFocus below.
  CWnd* SetCapture() { return FromHandle(::SetCapture(m_hWnd)); }
  static CWnd* GetCapture() { return FromHandle(::GetCapture()); }
  CWnd* SetFocus() { return FromHandle(::SetFocus(m_hWnd)); }
  static CWnd* GetFocus() { return FromHandle(::GetFocus()); }
  static CWnd* GetActiveWindow() { return FromHandle(::GetActiveWindow()); }
  static CWnd* GetDesktopWindow() { return FromHandle(::GetDesktopWindow()); }
  // As in Win32, nonzero means the window was disabled before the call, so the result is no sign
  // of success or failure.
  BOOL EnableWindow(BOOL enable = TRUE) { return ::EnableWindow(m_hWnd, enable); }
  BOOL IsWindowEnabled() const { return ::IsWindowEnabled(m_hWnd); }
  BOOL IsWindowVisible() const { return ::IsWindowVisible(m_hWnd); }
  BOOL IsZoomed() const { return ::IsZoomed(m_hWnd); }
  BOOL IsIconic() const { return ::IsIconic(m_hWnd); }
  void SetWindowText(LPCTSTR text) { ::SetWindowText(m_hWnd, text); }
  void GetWindowText(CString& out) const;
  int GetWindowTextLength() const { return ::GetWindowTextLength(m_hWnd); }
  void SetDlgItemText(int id, LPCTSTR text) { ::SetWindowText(::GetDlgItem(m_hWnd, id), text); }
  LRESULT SendMessage(UINT msg, WPARAM wParam = 0, LPARAM lParam = 0) const {
    return ::SendMessage(m_hWnd, msg, wParam, lParam);
  }
  // Returns as soon as the message is queued, so the result says nothing of how it was handled,
  // and whatever lParam points to must still exist when it is. SendMessage above waits for the
  // answer.
  BOOL PostMessage(UINT msg, WPARAM wParam = 0, LPARAM lParam = 0) const {
    return ::PostMessage(m_hWnd, msg, wParam, lParam);
  }
  void SendMessageToDescendants(UINT msg, WPARAM wParam = 0, LPARAM lParam = 0, BOOL deep = TRUE);
  void CenterWindow(CWnd* alternate = nullptr);
  BOOL GetWindowPlacement(WINDOWPLACEMENT* wp) const { return ::GetWindowPlacement(m_hWnd, wp); }
  BOOL SetWindowPlacement(const WINDOWPLACEMENT* wp) { return ::SetWindowPlacement(m_hWnd, wp); }
  int SetWindowRgn(HRGN rgn, BOOL redraw) { return ::SetWindowRgn(m_hWnd, rgn, redraw); }
  void BringWindowToTop() { ::BringWindowToTop(m_hWnd); }
  BOOL SetForegroundWindow() { return ::SetForegroundWindow(m_hWnd); }
  CWnd* GetLastActivePopup() const { return FromHandle(::GetLastActivePopup(m_hWnd)); }
  void SetFont(CFont* font, BOOL redraw = TRUE);
  CFont* GetFont() const;
  BOOL SetMenu(CMenu* menu);
  CMenu* GetMenu() const { return nullptr; }
  void DrawMenuBar() {}
  int MessageBox(LPCTSTR text, LPCTSTR caption = nullptr, UINT type = MB_OK);
  BOOL ShowScrollBar(UINT, BOOL = TRUE) { return TRUE; }

  // Message handlers; the defaults pass the message to the window's original procedure.
  int OnCreate(LPCREATESTRUCT cs);
  // These handlers aren't virtual. A subclass declares its own function of the same name, and the
  // ON_WM_ entry in that subclass's map is what calls it; without the entry it isn't run for the
  // message.
  void OnDestroy();
  void OnNcDestroy();
  void OnPaint();
  // Nonzero says the background has been dealt with.
  BOOL OnEraseBkgnd(CDC* dc);
  void OnSize(UINT type, int cx, int cy);
  void OnMove(int x, int y);
  // r is the proposed window rectangle in screen coordinates, and writing to it changes where the
  // window goes.
  void OnMoving(UINT side, LPRECT r);
  void OnTimer(UINT_PTR id);
  void OnLButtonDown(UINT flags, CPoint p);
  void OnLButtonUp(UINT flags, CPoint p);
  void OnLButtonDblClk(UINT flags, CPoint p);
  void OnRButtonDown(UINT flags, CPoint p);
  void OnRButtonUp(UINT flags, CPoint p);
  void OnMouseMove(UINT flags, CPoint p);
  BOOL OnMouseWheel(UINT flags, short delta, CPoint p);
  void OnMouseHover(UINT flags, CPoint p);
  void OnMouseLeave();
  LRESULT OnNcHitTest(CPoint p);
  void OnNcCalcSize(BOOL calcValidRects, NCCALCSIZE_PARAMS* params);
  void OnNcPaint();
  BOOL OnNcActivate(BOOL active);
  // The non-client handlers get screen coordinates, so subtract the window's origin before
  // comparing with areas measured from its corner.
  void OnNcLButtonDown(UINT hit, CPoint p);
  void OnNcLButtonUp(UINT hit, CPoint p);
  void OnNcLButtonDblClk(UINT hit, CPoint p);
  void OnNcMouseMove(UINT hit, CPoint p);
  void OnGetMinMaxInfo(MINMAXINFO* mmi);
  HBRUSH OnCtlColor(CDC* dc, CWnd* wnd, UINT ctlColor);
  BOOL OnSetCursor(CWnd* wnd, UINT hit, UINT message);
  void OnKeyDown(UINT ch, UINT repeat, UINT flags);
  void OnKeyUp(UINT ch, UINT repeat, UINT flags);
  void OnChar(UINT ch, UINT repeat, UINT flags);
  void OnClose();
  void OnShowWindow(BOOL show, UINT status);
  void OnSetFocus(CWnd* old);
  void OnKillFocus(CWnd* next);
  void OnActivate(UINT state, CWnd* other, BOOL minimized);
  void OnDrawItem(int id, LPDRAWITEMSTRUCT dis);
  void OnCaptureChanged(CWnd* wnd);
  void OnSysCommand(UINT id, LPARAM lParam);
  void OnWindowPosChanged(WINDOWPOS* wp);

 protected:
  // The window's original procedure, where default handling ends up.
  WNDPROC m_pfnSuper = nullptr;
  bool m_temporary = false;
  // A free function, so it needs friendship to reach the protected members.
  friend LRESULT AfxWndProc(HWND, UINT, WPARAM, LPARAM);
  // The static form names this class's own map, so a subclass's map can link to its base without
  // an object. The virtual form below gives the map of the object's real class, where a lookup
  // starts.
  static const AFX_MSGMAP* GetThisMessageMap();
  const AFX_MSGMAP* GetMessageMap() const override;
};

LRESULT AfxWndProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
// A window class name for CreateEx: registered once per set of parameters, as the class library does.
LPCTSTR AfxRegisterWndClass(UINT classStyle, HCURSOR cursor = nullptr, HBRUSH background = nullptr,
                            HICON icon = nullptr);
// The message being handled on this thread.
const MSG* AfxGetCurrentMessage();

// Handler entries for window messages.
#define ON_WM_CREATE() AFX_ENTRY(WM_CREATE, 0, 0, 0, *result = self->OnCreate(reinterpret_cast<LPCREATESTRUCT>(lParam)); return true;)
// Returning true marks the message as handled, so default handling runs only if the handler asks
// for it. Entries for messages without an answer leave *result as it was.
#define ON_WM_DESTROY() AFX_ENTRY(WM_DESTROY, 0, 0, 0, self->OnDestroy(); return true;)
#define ON_WM_NCDESTROY() AFX_ENTRY(WM_NCDESTROY, 0, 0, 0, self->OnNcDestroy(); return true;)
// A handler that doesn't pass the message on must validate the window, normally with BeginPaint
// and EndPaint, or WM_PAINT keeps coming back.
#define ON_WM_PAINT() AFX_ENTRY(WM_PAINT, 0, 0, 0, self->OnPaint(); return true;)
#define ON_WM_ERASEBKGND() \
  AFX_ENTRY(WM_ERASEBKGND, 0, 0, 0, *result = self->OnEraseBkgnd(CDC::FromHandle(reinterpret_cast<HDC>(wParam))); return true;)
#define ON_WM_SIZE() AFX_ENTRY(WM_SIZE, 0, 0, 0, self->OnSize(static_cast<UINT>(wParam), LOWORD(lParam), HIWORD(lParam)); return true;)
// Positions can be negative, so they're read as signed: a low word of 0xFFF6 is -10, where the
// LOWORD used for sizes would give 65526.
#define ON_WM_MOVE() AFX_ENTRY(WM_MOVE, 0, 0, 0, self->OnMove(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)); return true;)
#define ON_WM_MOVING() AFX_ENTRY(WM_MOVING, 0, 0, 0, self->OnMoving(static_cast<UINT>(wParam), reinterpret_cast<LPRECT>(lParam)); *result = TRUE; return true;)
#define ON_WM_TIMER() AFX_ENTRY(WM_TIMER, 0, 0, 0, self->OnTimer(static_cast<UINT_PTR>(wParam)); return true;)
// Serves both client and non-client messages: wParam holds the key flags for the first and the
// hit-test code for the second, and the point is in client or screen coordinates accordingly.
#define AFX_MOUSE_ENTRY(msg, fn) \
  AFX_ENTRY(msg, 0, 0, 0, self->fn(static_cast<UINT>(wParam), CPoint(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam))); return true;)
#define ON_WM_LBUTTONDOWN() AFX_MOUSE_ENTRY(WM_LBUTTONDOWN, OnLButtonDown)
#define ON_WM_LBUTTONUP() AFX_MOUSE_ENTRY(WM_LBUTTONUP, OnLButtonUp)
#define ON_WM_LBUTTONDBLCLK() AFX_MOUSE_ENTRY(WM_LBUTTONDBLCLK, OnLButtonDblClk)
#define ON_WM_RBUTTONDOWN() AFX_MOUSE_ENTRY(WM_RBUTTONDOWN, OnRButtonDown)
#define ON_WM_RBUTTONUP() AFX_MOUSE_ENTRY(WM_RBUTTONUP, OnRButtonUp)
#define ON_WM_MOUSEMOVE() AFX_MOUSE_ENTRY(WM_MOUSEMOVE, OnMouseMove)
#define ON_WM_MOUSEHOVER() AFX_MOUSE_ENTRY(WM_MOUSEHOVER, OnMouseHover)
#define ON_WM_MOUSELEAVE() AFX_ENTRY(WM_MOUSELEAVE, 0, 0, 0, self->OnMouseLeave(); return true;)
// The wheel delta is signed and must go through short: a high word of 0xFF88 is -120, not 65416.
// The point is in screen coordinates, unlike that of the button messages.
#define ON_WM_MOUSEWHEEL()                                                                              \
  AFX_ENTRY(WM_MOUSEWHEEL, 0, 0, 0,                                                                     \
            *result = self->OnMouseWheel(LOWORD(wParam), static_cast<short>(HIWORD(wParam)),             \
                                         CPoint(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)));            \
            return true;)
#define ON_WM_NCHITTEST() \
  AFX_ENTRY(WM_NCHITTEST, 0, 0, 0, *result = self->OnNcHitTest(CPoint(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam))); return true;)
// When wParam is FALSE, lParam points to a single RECT, so a handler may then touch no more than
// rgrc[0].
#define ON_WM_NCCALCSIZE() \
  AFX_ENTRY(WM_NCCALCSIZE, 0, 0, 0, self->OnNcCalcSize(static_cast<BOOL>(wParam), reinterpret_cast<NCCALCSIZE_PARAMS*>(lParam)); return true;)
// The update region in wParam isn't passed to the handler.
#define ON_WM_NCPAINT() AFX_ENTRY(WM_NCPAINT, 0, 0, 0, self->OnNcPaint(); return true;)
#define ON_WM_NCACTIVATE() AFX_ENTRY(WM_NCACTIVATE, 0, 0, 0, *result = self->OnNcActivate(static_cast<BOOL>(wParam)); return true;)
#define ON_WM_NCLBUTTONDOWN() AFX_MOUSE_ENTRY(WM_NCLBUTTONDOWN, OnNcLButtonDown)
#define ON_WM_NCLBUTTONUP() AFX_MOUSE_ENTRY(WM_NCLBUTTONUP, OnNcLButtonUp)
#define ON_WM_NCLBUTTONDBLCLK() AFX_MOUSE_ENTRY(WM_NCLBUTTONDBLCLK, OnNcLButtonDblClk)
#define ON_WM_NCMOUSEMOVE() AFX_MOUSE_ENTRY(WM_NCMOUSEMOVE, OnNcMouseMove)
#define ON_WM_GETMINMAXINFO() AFX_ENTRY(WM_GETMINMAXINFO, 0, 0, 0, self->OnGetMinMaxInfo(reinterpret_cast<MINMAXINFO*>(lParam)); return true;)
// wParam and lParam are taken up by the DC and the control, so the kind of control comes
// separately from AfxCtlColorType, which is meaningful only while the request is being handled.
#define ON_WM_CTLCOLOR()                                                                                   \
  AFX_ENTRY(WM_CTLCOLOR, 0, 0, 0,                                                                          \
            *result = reinterpret_cast<LRESULT>(self->OnCtlColor(CDC::FromHandle(reinterpret_cast<HDC>(wParam)), \
                                                                 CWnd::FromHandle(reinterpret_cast<HWND>(lParam)), \
                                                                 AfxCtlColorType()));                      \
            return true;)
#define ON_WM_SETCURSOR()                                                                            \
  AFX_ENTRY(WM_SETCURSOR, 0, 0, 0,                                                                   \
            *result = self->OnSetCursor(CWnd::FromHandle(reinterpret_cast<HWND>(wParam)), LOWORD(lParam), \
                                        HIWORD(lParam));                                             \
            return true;)
// The high word carries the scan code and state bits: bit 30 of lParam, key already down, shows up
// as 0x4000 in flags.
#define AFX_KEY_ENTRY(msg, fn) \
  AFX_ENTRY(msg, 0, 0, 0, self->fn(static_cast<UINT>(wParam), LOWORD(lParam), HIWORD(lParam)); return true;)
#define ON_WM_KEYDOWN() AFX_KEY_ENTRY(WM_KEYDOWN, OnKeyDown)
#define ON_WM_KEYUP() AFX_KEY_ENTRY(WM_KEYUP, OnKeyUp)
#define ON_WM_CHAR() AFX_KEY_ENTRY(WM_CHAR, OnChar)
// Default handling of WM_CLOSE is what destroys the window, so a handler that doesn't pass it on
// keeps the window open.
#define ON_WM_CLOSE() AFX_ENTRY(WM_CLOSE, 0, 0, 0, self->OnClose(); return true;)
#define ON_WM_SHOWWINDOW() AFX_ENTRY(WM_SHOWWINDOW, 0, 0, 0, self->OnShowWindow(static_cast<BOOL>(wParam), static_cast<UINT>(lParam)); return true;)
// The window named here is the one losing the focus, and for WM_KILLFOCUS the one gaining it;
// either may be absent.
#define ON_WM_SETFOCUS() AFX_ENTRY(WM_SETFOCUS, 0, 0, 0, self->OnSetFocus(CWnd::FromHandle(reinterpret_cast<HWND>(wParam))); return true;)
#define ON_WM_KILLFOCUS() AFX_ENTRY(WM_KILLFOCUS, 0, 0, 0, self->OnKillFocus(CWnd::FromHandle(reinterpret_cast<HWND>(wParam))); return true;)
#define ON_WM_ACTIVATE()                                                                           \
  AFX_ENTRY(WM_ACTIVATE, 0, 0, 0,                                                                  \
            self->OnActivate(LOWORD(wParam), CWnd::FromHandle(reinterpret_cast<HWND>(lParam)), HIWORD(wParam)); \
            return true;)
#define ON_WM_DRAWITEM() \
  AFX_ENTRY(WM_DRAWITEM, 0, 0, 0, self->OnDrawItem(static_cast<int>(wParam), reinterpret_cast<LPDRAWITEMSTRUCT>(lParam)); *result = TRUE; return true;)
#define ON_WM_CAPTURECHANGED() \
  AFX_ENTRY(WM_CAPTURECHANGED, 0, 0, 0, self->OnCaptureChanged(CWnd::FromHandle(reinterpret_cast<HWND>(lParam))); return true;)
// The system uses the low four bits of the id, so mask before comparing: 0xF012 & 0xFFF0 is
// 0xF010, SC_MOVE.
#define ON_WM_SYSCOMMAND() AFX_ENTRY(WM_SYSCOMMAND, 0, 0, 0, self->OnSysCommand(static_cast<UINT>(wParam), lParam); return true;)
// In Win32, default handling of this message sends WM_SIZE and WM_MOVE, so a handler that doesn't
// pass it on silences those two.
#define ON_WM_WINDOWPOSCHANGED() \
  AFX_ENTRY(WM_WINDOWPOSCHANGED, 0, 0, 0, self->OnWindowPosChanged(reinterpret_cast<WINDOWPOS*>(lParam)); return true;)

// Numbered in the order of the Win32 messages from WM_CTLCOLORMSGBOX on, so the kind is the
// message minus the first one: 0x0133 - 0x0132 = 1 for an edit.
constexpr UINT CTLCOLOR_MSGBOX = 0, CTLCOLOR_EDIT = 1, CTLCOLOR_LISTBOX = 2, CTLCOLOR_BTN = 3, CTLCOLOR_DLG = 4,
               CTLCOLOR_SCROLLBAR = 5, CTLCOLOR_STATIC = 6;
// The CTLCOLOR_ kind of the colour request being handled.
UINT AfxCtlColorType();

// Data exchange between a dialog and its controls.
class CDataExchange {
 public:
  // The dialog is borrowed and must outlive the exchange.
  CDataExchange(CWnd* dlg, BOOL saveAndValidate) : m_bSaveAndValidate(saveAndValidate), m_pDlgWnd(dlg) {}
  BOOL m_bSaveAndValidate;
  CWnd* m_pDlgWnd;
  // Sets a flag and returns, with no exception thrown, so the rest of a DoDataExchange still runs
  // after a failure.
  void Fail() { m_failed = true; }
  bool m_failed = false;
};

// Ties the C++ object to the child window with this id, after which the object's own overrides and
// message map take part in handling it. The object must outlive that tie.
void DDX_Control(CDataExchange* dx, int id, CWnd& control);
void DDX_Text(CDataExchange* dx, int id, CString& value);
void DDX_Text(CDataExchange* dx, int id, int& value);
