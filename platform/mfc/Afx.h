// The class-library shapes in one include.
#pragma once
#include "platform/mfc/App.h"
#include "platform/mfc/Frame.h"
#include "platform/mfc/Gdi.h"
#include "platform/mfc/Object.h"
#include "platform/mfc/Wnd.h"
#include "platform/win/Dialog.h"
