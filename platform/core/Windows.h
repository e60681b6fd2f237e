// Everything of platform/core in one include.
#pragma once
#include "platform/core/WinTypes.h"
#include "platform/core/Geometry.h"
#include "platform/core/CString.h"
#include "platform/core/CodePage.h"
#include "platform/core/Path.h"
#include "platform/core/Profile.h"
#include "platform/core/File.h"
#include "platform/core/Time.h"
#include "platform/core/Thread.h"
#include "platform/core/Rand.h"
