/*
 * Defines the application object, constructed before the class library's entry runs it.
 */
#include "kalyra/program/ProgramApp.h"

CKalyraApp theApp;
