// The one way a new bitmap or region goes into a slot that owns it: the old one is freed, unless
// it is the new one.
#pragma once
#include <memory>
#include <type_traits>

template <class T>
void ReplaceOwned(std::unique_ptr<T>& slot, std::type_identity_t<T>* value) {
  if (slot.get() != value) slot.reset(value);
}
