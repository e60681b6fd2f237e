/*
 * Defines construction and destruction where the GDI+ bitmap type is complete.
 */
#include "kalyra/renderer/MakeupSlots.h"

#include "platform/gdiplus/Gdiplus.h"

MakeupSlots::MakeupSlots() = default;
MakeupSlots::~MakeupSlots() = default;
