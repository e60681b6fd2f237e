// The window kit in one include, with platform/core.
#pragma once
#include "platform/core/Windows.h"
#include "platform/win/WinDefs.h"
#include "platform/win/WinGdi.h"
#include "platform/win/Module.h"
#include "platform/win/WinUser.h"
