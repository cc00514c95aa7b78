// Resource types and fixed ids of the resource module.
#pragma once

#define RES_PAPERTABLE  513 // id 1025
#define RES_MODELINFO   514 // id = model id
#define RES_TTSUBST     515 // id from the model record, or 1026 for the interface
#define RES_FONTLIST    516 // u16 count, 32-byte rows whose first u16 is the font id
#define RES_FONTMETRICS 517 // device font metrics, id = font id
#define RES_CHARTABLE   518 // character tables of the page command generator
#define RES_IFIMETRICS  519 // device-font IFIMETRICS, id = font resource id
#define RES_MODELRANGE  521 // id 1028: u16 first, u16 last model id
#define RES_DEFAULTS    523 // id = model id: DRIVERDEVMODE then DEVICEPROPERTY

#define RESID_PAPERTABLE 1025
#define RESID_TTSUBST_UI 1026
#define RESID_MODELRANGE 1028

#define RES_DEFAULTS_MIN 1777  // 892 + 885 bytes
#define ZV_STRING_SECOND 10000 // the second copy of every string
#define STRID_EMPTY_TRAY 0
#define STRID_USER_SIZE  20

#define FONTLIST_ROW 32
