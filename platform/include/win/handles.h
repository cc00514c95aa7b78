// Closing kernel-object handles of the Windows stand-in.
#pragma once

#include "win/base.h"

ZVAPI BOOL WINAPI CloseHandle(HANDLE hObject) noexcept;
