// The engine's font object services a driver calls on a realised font.
#pragma once

#include "win/engine.h"

// The transform from the font's notional space to device space; NULL for a
// font object the engine did not make.
ZVAPI XFORMOBJ *APIENTRY FONTOBJ_pxoGetXform(FONTOBJ *pfo) noexcept;

// DrvQueryAdvanceWidths modes.
#define QAW_GETWIDTHS     0
#define QAW_GETEASYWIDTHS 1
