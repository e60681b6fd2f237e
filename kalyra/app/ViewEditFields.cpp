/*
 * Starts all eyelid points as not placed and destroys the owned region where its type is complete.
 */
#include "kalyra/app/ViewEditFields.h"

#include "platform/gdiplus/Region.h"

ViewEditFields::ViewEditFields() {
  for (POINT& p : eyelidPoints) p = {-1, -1};
}

ViewEditFields::~ViewEditFields() = default;
