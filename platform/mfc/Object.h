// CObject with run-time class information, and CCmdTarget with its message map: a table per
// class of message, command and notification handlers, searched from the most derived class up.
#pragma once
#include <cstring>
#include "platform/win/Windows.h"

class CObject;
class CCmdTarget;

// Describes one class and links to its base, forming a chain that ends at CObject. Classes are
// compared by the address of this record, so there must be exactly one record per class.
struct CRuntimeClass {
  const char* m_lpszClassName;
  int m_nObjectSize;
  // Null for classes set up with IMPLEMENT_DYNAMIC, which makes CreateObject return null.
  // Otherwise the caller owns the new object.
  CObject* (*m_pfnCreateObject)();
  const CRuntimeClass* m_pBaseClass;
  CObject* CreateObject() const { return m_pfnCreateObject ? m_pfnCreateObject() : nullptr; }
  bool IsDerivedFrom(const CRuntimeClass* base) const {
    // The walk starts at the class itself, so a class counts as derived from itself. A null base
    // matches nothing.
    for (const CRuntimeClass* c = this; c; c = c->m_pBaseClass)
      if (c == base) return true;
    return false;
  }
};

// Pastes the class name onto the member name: RUNTIME_CLASS(CWnd) becomes &CWnd::classCWnd.
#define RUNTIME_CLASS(cls) (&cls::class##cls)

// Leaves the access level at public for whatever follows it in the class body.
#define DECLARE_DYNAMIC(cls)                          \
 public:                                              \
  static const CRuntimeClass class##cls;              \
  const CRuntimeClass* GetRuntimeClass() const override;

#define DECLARE_DYNCREATE(cls) \
  DECLARE_DYNAMIC(cls)         \
  static CObject* CreateObject();

// The record holds only constants and addresses, so it is ready before any constructor runs and
// the order of source files does not matter.
#define IMPLEMENT_DYNAMIC(cls, base)                                                      \
  const CRuntimeClass cls::class##cls = {#cls, sizeof(cls), nullptr, RUNTIME_CLASS(base)}; \
  const CRuntimeClass* cls::GetRuntimeClass() const { return &cls::class##cls; }

// The class needs a default constructor, which CreateObject uses.
#define IMPLEMENT_DYNCREATE(cls, base)                                                          \
  CObject* cls::CreateObject() { return new cls; }                                             \
  const CRuntimeClass cls::class##cls = {#cls, sizeof(cls), &cls::CreateObject, RUNTIME_CLASS(base)}; \
  const CRuntimeClass* cls::GetRuntimeClass() const { return &cls::class##cls; }

class CObject {
 public:
  static const CRuntimeClass classCObject;
  virtual ~CObject() = default;
  virtual const CRuntimeClass* GetRuntimeClass() const { return &classCObject; }
  // Asks the virtual GetRuntimeClass, so the answer follows the object's real type. A class
  // without its own record reports its nearest base: a CPen counts as a plain CObject.
  BOOL IsKindOf(const CRuntimeClass* c) const { return GetRuntimeClass()->IsDerivedFrom(c) ? TRUE : FALSE; }
};

// A message map entry runs its handler through a thunk that unpacks the message's parameters
// for the handler's signature; it returns false when the handler declines (reflection _EX forms).
using AFX_THUNK = bool (*)(CCmdTarget* target, WPARAM wParam, LPARAM lParam, LRESULT* result);

// Matches when message and code are equal and the ID lies between nID and nLastID, both included.
// A null pfn marks the end of a table.
struct AFX_MSGMAP_ENTRY {
  UINT nMessage;
  UINT nCode;  // control notification code, or WM_NOTIFY code
  UINT nID;
  UINT nLastID;
  AFX_THUNK pfn;
};

struct AFX_MSGMAP {
  // A function and not a pointer to the map, because each map is a static local built on first
  // use. Null at the root class.
  const AFX_MSGMAP* (*pfnGetBaseMap)();
  const AFX_MSGMAP_ENTRY* lpEntries;
};

// Reflected notifications travel to the control under these message numbers.
constexpr UINT WM_REFLECT_BASE = 0xBC00;

class CCmdTarget : public CObject {
 public:
  static const CRuntimeClass classCCmdTarget;
  const CRuntimeClass* GetRuntimeClass() const override { return &classCCmdTarget; }
  // Static, so it names the table of exactly this class and can serve as the link to a base.
  // GetMessageMap is virtual and gives the most derived table, where a search starts.
  static const AFX_MSGMAP* GetThisMessageMap();
  virtual const AFX_MSGMAP* GetMessageMap() const { return GetThisMessageMap(); }
  // Routes a command (WM_COMMAND from a menu, button or notification) through the map.
  virtual BOOL OnCmdMsg(UINT id, int code, WPARAM wParam, LPARAM lParam, LRESULT* result);
  // Finds the first entry for (message, code, id) from this class up.
  const AFX_MSGMAP_ENTRY* FindEntry(UINT message, UINT code, UINT id) const;
};

#define DECLARE_MESSAGE_MAP()                   \
 protected:                                     \
  static const AFX_MSGMAP* GetThisMessageMap(); \
  const AFX_MSGMAP* GetMessageMap() const override;

// Opens a function and an array that END_MESSAGE_MAP must close; only entry macros belong in
// between. The entries rely on the ThisClass alias.
#define BEGIN_MESSAGE_MAP(theClass, baseClass)                                      \
  const AFX_MSGMAP* theClass::GetMessageMap() const { return GetThisMessageMap(); } \
  const AFX_MSGMAP* theClass::GetThisMessageMap() {                                 \
    using ThisClass = theClass;                                                     \
    using TheBaseClass = baseClass;                                                 \
    static const AFX_MSGMAP_ENTRY _messageEntries[] = {

// The entry with a null handler stops the search loops, which have no other bound.
#define END_MESSAGE_MAP()                                                                   \
  {0, 0, 0, 0, nullptr}                                                                     \
  }                                                                                         \
  ;                                                                                         \
  static const AFX_MSGMAP messageMap = {&TheBaseClass::GetThisMessageMap, &_messageEntries[0]}; \
  return &messageMap;                                                                       \
  }

// The lambda captures nothing, so it converts to a plain function pointer. The static_cast holds
// because a table is reached only through an object of that class or one derived from it. body
// must not contain a comma outside parentheses, or the preprocessor would split it.
#define AFX_ENTRY(msg, code, id, lastId, body) \
  {msg, code, id, lastId, [](CCmdTarget* t_, WPARAM wParam, LPARAM lParam, LRESULT* result) -> bool { \
     auto* self = static_cast<ThisClass*>(t_); (void)self; (void)wParam; (void)lParam; (void)result; body }},

// Commands and notifications.
#define ON_COMMAND(id, fn) AFX_ENTRY(WM_COMMAND, 0, static_cast<UINT>(id), static_cast<UINT>(id), self->fn(); return true;)
// One handler serves several IDs, so it receives the actual one from the low word of wParam.
#define ON_COMMAND_RANGE(first, last, fn) \
  AFX_ENTRY(WM_COMMAND, 0, static_cast<UINT>(first), static_cast<UINT>(last), self->fn(LOWORD(wParam)); return true;)
#define ON_CONTROL(code, id, fn) AFX_ENTRY(WM_COMMAND, code, static_cast<UINT>(id), static_cast<UINT>(id), self->fn(); return true;)
// BN_CLICKED is 0, the same code that ON_COMMAND stores, so either macro catches a button click.
#define ON_BN_CLICKED(id, fn) ON_CONTROL(BN_CLICKED, id, fn)
#define ON_EN_CHANGE(id, fn) ON_CONTROL(EN_CHANGE, id, fn)
#define ON_EN_KILLFOCUS(id, fn) ON_CONTROL(EN_KILLFOCUS, id, fn)
#define ON_EN_SETFOCUS(id, fn) ON_CONTROL(EN_SETFOCUS, id, fn)
#define ON_NOTIFY(code, id, fn)                                                                      \
  AFX_ENTRY(WM_NOTIFY, static_cast<UINT>(code), static_cast<UINT>(id), static_cast<UINT>(id),          \
            self->fn(reinterpret_cast<NMHDR*>(lParam), result); return true;)
// Code and ID are 0 because OnWndMsg looks up ordinary messages with zeros.
#define ON_MESSAGE(msg, fn) AFX_ENTRY(msg, 0, 0, 0, *result = self->fn(wParam, lParam); return true;)
#define ON_REGISTERED_MESSAGE(msg, fn) ON_MESSAGE(msg, fn)
// Reflected notifications, handled by the control itself.
#define ON_CONTROL_REFLECT(code, fn) AFX_ENTRY(WM_REFLECT_BASE + WM_COMMAND, code, 0, 0, self->fn(); return true;)
// A handler that returns FALSE declines, and the notification then goes on to the parent's own
// handlers.
#define ON_CONTROL_REFLECT_EX(code, fn) AFX_ENTRY(WM_REFLECT_BASE + WM_COMMAND, code, 0, 0, return self->fn() != FALSE;)
#define ON_NOTIFY_REFLECT(code, fn) \
  AFX_ENTRY(WM_REFLECT_BASE + WM_NOTIFY, code, 0, 0, self->fn(reinterpret_cast<NMHDR*>(lParam), result); return true;)
// lParam carries the CTLCOLOR_ type here, put there by CWnd::OnChildNotify. A null brush declines,
// leaving the colour to the parent. Files that use this macro need the full definition of CDC.
#define ON_WM_CTLCOLOR_REFLECT()                                                                          \
  AFX_ENTRY(WM_REFLECT_BASE + WM_CTLCOLOR, 0, 0, 0,                                                       \
            HBRUSH b_ = self->CtlColor(CDC::FromHandle(reinterpret_cast<HDC>(wParam)), static_cast<UINT>(lParam)); \
            *result = reinterpret_cast<LRESULT>(b_); return b_ != nullptr;)
