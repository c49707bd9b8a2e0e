// The registry scripts of the recorder library: the CompReg class, both creatable classes with
// their ProgIDs, and the type library, under HKEY_CLASSES_ROOT or the per-user class root.
#pragma once

#include "ComBase.h"

#include <string>

// Registers (true) or removes (false) every script's keys; the first failing step's result.
HRESULT pondrelRegister(bool registering);
// Per-user registration for the rest of the process.
void pondrelSetPerUserRegistration(bool perUser);
// The full path of the library file ("MODULE" of the scripts).
std::string pondrelModulePath();
