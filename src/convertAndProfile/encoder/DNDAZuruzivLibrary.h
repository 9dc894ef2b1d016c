// The general converter engine as the adapter's conversions and one-shot jobs reach it: the
// process's one loaded library (model/DNGeneralEngineLibrary). Internal to the adapter.
#pragma once

#include "dazuruziv.h"

// The engine's entry points; null when it cannot be loaded. The loader's reason is then logged
// and written to standard error at every attempt, so that each failed conversion or job says why.
const DNDAZuruzivInterface* DNDAZuruzivEngine();
