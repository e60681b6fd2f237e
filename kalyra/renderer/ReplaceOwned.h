// The one way a new bitmap or region goes into a slot that owns it through a raw pointer: the old
// one is freed, unless it is the new one.
#pragma once
#include <type_traits>

template <class T>
void ReplaceOwned(T*& slot, std::type_identity_t<T>* value) {
  if (slot == value) return;
  delete slot;
  slot = value;
}
