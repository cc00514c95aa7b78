// Which build of the settings library this is, as constants the sources test
// with `if constexpr`: the same sources serve all four builds.
#pragma once

#include "modulekey.h"

#if defined(ZV_KERNEL_MODE)
constexpr ZVKEYBUILD kZvBuild = ZVKB_K8;
#elif defined(ZV_DESPOOLER_SIDE)
constexpr ZVKEYBUILD kZvBuild = ZVKB_S76;
#elif defined(ZV_USER_KEYTABLE)
constexpr ZVKEYBUILD kZvBuild = ZV_USER_KEYTABLE;
#else
constexpr ZVKEYBUILD kZvBuild = ZVKB_U34;
#endif

constexpr bool kZvKernel = kZvBuild == ZVKB_K8;
// Windows NT 4.0 builds (interface DLL and kernel graphics DLL): the form id
// numbering that jumps from 48 to 50.
constexpr bool kZvNt4Forms = kZvBuild == ZVKB_U28 || kZvBuild == ZVKB_K8;
// The Windows 2000 build (interface DLL and user-mode graphics DLL): colour
// matching 3 (system colour management).
constexpr bool kZvW2k = kZvBuild == ZVKB_U34;
