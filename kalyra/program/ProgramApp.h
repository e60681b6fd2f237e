// The program's application object, which the class library's entry runs. Only the program's
// wiring reads it; every window is handed what it needs of it.
#pragma once
#include "kalyra/app/CKalyraApp.h"

extern CKalyraApp theApp;
