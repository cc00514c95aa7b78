// Windows, messages, dialogs and the standard controls of the Windows stand-in.
// The window system is headless: windows live in a table, messages go to their
// procedures, modal loops take the next action of the thread's script when the
// queue is empty (zvplat/ui.h), and every window can be painted into a PNG.
// Names and values are the ones driver code uses; WPARAM, LPARAM and LRESULT
// are pointer-sized.
#pragma once

#include "win/base.h"

#include "win/rect.h"

// These handle names are aliases of one type, HANDLE, so the compiler accepts a font where a menu
// is expected. The caller has to keep the kinds apart.
typedef HANDLE HMENU;
typedef HANDLE HHOOK;
typedef HANDLE HICON;
typedef HICON HCURSOR;
typedef HANDLE HFONT;
typedef HANDLE HBRUSH;
typedef WORD ATOM;

// A window procedure returns the message's result itself. By the Win32 contract a dialog procedure
// returns whether it handled the message, and for most messages leaves the result in the
// DWLP_MSGRESULT slot.
typedef LRESULT (*WNDPROC)(HWND, UINT, WPARAM, LPARAM);
typedef INT_PTR (*DLGPROC)(HWND, UINT, WPARAM, LPARAM);
// Returning TRUE continues the enumeration and FALSE stops it, by the Win32 contract; a callback
// that forgets its return value may see only one window.
typedef BOOL (*WNDENUMPROC)(HWND, LPARAM);
typedef LRESULT (*HOOKPROC)(int code, WPARAM wParam, LPARAM lParam);

// The record a message loop passes along: GetMessageW or PeekMessageW fills it, then
// IsDialogMessageW, TranslateMessage and DispatchMessageW read it. The window is NULL for a
// message posted to a thread, so such a message has no procedure to go to and the loop must handle
// it.
struct MSG
{
    HWND hwnd;
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
    DWORD time;
    POINT pt;
};
typedef MSG *PMSG, *LPMSG;

// Registration data shared by the windows of a class. The extra byte counts reserve per-class and
// per-window storage; non-negative indexes of the GetWindowLong family address the per-window
// part.
struct WNDCLASSW
{
    UINT style;
    WNDPROC lpfnWndProc;
    int cbClsExtra;
    int cbWndExtra;
    HINSTANCE hInstance;
    HICON hIcon;
    HCURSOR hCursor;
    HBRUSH hbrBackground;
    LPCWSTR lpszMenuName;
    LPCWSTR lpszClassName;
};

// The fields are the CreateWindowExW parameters in reverse order, so cy comes before cx and y
// before x. Fill or read them by name; a positional initializer in the usual x, y order swaps the
// axes.
struct CREATESTRUCTW
{
    // Carries lpParam of the create call. WM_NCCREATE and WM_CREATE receive the whole record
    // through lParam, which is how a procedure gets its object pointer before storing it in
    // GWLP_USERDATA.
    LPVOID lpCreateParams;
    HINSTANCE hInstance;
    HMENU hMenu;
    HWND hwndParent;
    int cy;
    int cx;
    int y;
    int x;
    LONG style;
    LPCWSTR lpszName;
    LPCWSTR lpszClass;
    DWORD dwExStyle;
};

// Common head of WM_NOTIFY data, passed by pointer in lParam. Larger notification records start
// with it, so read the sender and code here before casting to a bigger type.
struct NMHDR
{
    HWND hwndFrom;
    UINT_PTR idFrom;
    UINT code;
};
typedef NMHDR *LPNMHDR;

// Data of WM_DRAWITEM. CtlType takes an ODT_ value, itemAction ODA_ bits and itemState ODS_ bits;
// the ODA_ and ODS_ sets reuse the same numbers, so 0x0004 is ODA_FOCUS in one field and
// ODS_DISABLED in the other.
struct DRAWITEMSTRUCT
{
    UINT CtlType;
    UINT CtlID;
    // An empty list or combo box uses -1 here by the Win32 contract, which in this unsigned field
    // reads as 0xFFFFFFFF. Check it before using it as an index.
    UINT itemID;
    UINT itemAction;
    UINT itemState;
    HWND hwndItem;
    HDC hDC;
    RECT rcItem;
    ULONG_PTR itemData;
};
typedef DRAWITEMSTRUCT *LPDRAWITEMSTRUCT;

// Unlike DRAWITEMSTRUCT this has no window handle, so the receiver identifies the control by
// CtlID. The receiver writes itemWidth and itemHeight as its answer.
struct MEASUREITEMSTRUCT
{
    UINT CtlType;
    UINT CtlID;
    UINT itemID;
    UINT itemWidth;
    UINT itemHeight;
    ULONG_PTR itemData;
};
typedef MEASUREITEMSTRUCT *LPMEASUREITEMSTRUCT;

// Data of WM_HELP. iCtrlId and hItemHandle describe a control when iContextType is
// HELPINFO_WINDOW, so test that field first.
struct HELPINFO
{
    UINT cbSize;
    int iContextType;
    int iCtrlId;
    HANDLE hItemHandle;
    DWORD_PTR dwContextId;
    POINT MousePos;
};
typedef HELPINFO *LPHELPINFO;
#define HELPINFO_WINDOW 1

// Dialog templates as stored in RT_DIALOG resources (2-byte packing, items
// aligned on 4 bytes; the layout is described in zvplat/ui.h).
#pragma pack(push, 2)
struct DLGTEMPLATE
{
    // With 2-byte packing this header takes 18 bytes, 4 + 4 + 5 * 2. Natural alignment would round
    // it to 20, and the variable data stored right behind it would be read two bytes too late.
    DWORD style;
    DWORD dwExtendedStyle;
    // Number of DLGITEMTEMPLATE records that follow the header and its variable data.
    WORD cdit;
    // Position and size are in dialog units, not pixels; MapDialogRect does that conversion for a
    // given dialog.
    short x;
    short y;
    short cx;
    short cy;
};
// Also 18 bytes, followed by class, title and creation data of varying length. Items therefore
// cannot be indexed as an array: step through each one's data and round up to 4 bytes, so an item
// ending at offset 50 is followed by one at 52.
struct DLGITEMTEMPLATE
{
    DWORD style;
    DWORD dwExtendedStyle;
    short x;
    short y;
    short cx;
    short cy;
    // Only 16 bits are stored, while GetDlgItem takes an int. An id of -1 is held as 0xFFFF and
    // reads back as 65535 unless it is sign-extended.
    WORD id;
};
#pragma pack(pop)
typedef const DLGTEMPLATE *LPCDLGTEMPLATEW;

// Errors of the window system.
#define ERROR_INVALID_WINDOW_HANDLE 1400L
#define ERROR_INVALID_HOOK_HANDLE   1404L
#define ERROR_CANNOT_FIND_WND_CLASS 1407L
#define ERROR_CLASS_ALREADY_EXISTS  1410L
#define ERROR_CLASS_DOES_NOT_EXIST  1411L
#define ERROR_INVALID_INDEX         1413L
#define ERROR_CONTROL_ID_NOT_FOUND  1421L

// ---- Messages ------------------------------------------------------------
#define WM_NULL           0x0000
#define WM_CREATE         0x0001
#define WM_DESTROY        0x0002
#define WM_MOVE           0x0003
#define WM_SIZE           0x0005
#define WM_ACTIVATE       0x0006
#define WM_SETFOCUS       0x0007
#define WM_KILLFOCUS      0x0008
#define WM_ENABLE         0x000A
#define WM_SETREDRAW      0x000B
#define WM_SETTEXT        0x000C
#define WM_GETTEXT        0x000D
#define WM_GETTEXTLENGTH  0x000E
#define WM_PAINT          0x000F
#define WM_CLOSE          0x0010
#define WM_QUIT           0x0012
#define WM_ERASEBKGND     0x0014
#define WM_SHOWWINDOW     0x0018
#define WM_DRAWITEM       0x002B
#define WM_MEASUREITEM    0x002C
#define WM_DELETEITEM     0x002D
#define WM_SETFONT        0x0030
#define WM_GETFONT        0x0031
#define WM_NOTIFY         0x004E
#define WM_HELP           0x0053
#define WM_CONTEXTMENU    0x007B
#define WM_NCCREATE       0x0081
#define WM_NCDESTROY      0x0082
#define WM_GETDLGCODE     0x0087
#define WM_KEYDOWN        0x0100
#define WM_CHAR           0x0102
#define WM_INITDIALOG     0x0110
#define WM_COMMAND        0x0111
#define WM_SYSCOMMAND     0x0112
#define WM_TIMER          0x0113
#define WM_HSCROLL        0x0114
#define WM_VSCROLL        0x0115
// By the Win32 contract the colour messages are answered with a brush handle, which a dialog
// procedure returns directly instead of through DWLP_MSGRESULT.
#define WM_CTLCOLORBTN    0x0135
#define WM_CTLCOLORDLG    0x0136
#define WM_CTLCOLORSTATIC 0x0138
#define WM_MOUSEMOVE      0x0200
#define WM_LBUTTONDOWN    0x0201
#define WM_LBUTTONUP      0x0202
#define WM_LBUTTONDBLCLK  0x0203
#define WM_RBUTTONDOWN    0x0204
#define WM_RBUTTONUP      0x0205
// Numbers from here up to WM_APP belong to the window class that defines them, so the same value
// can mean different things to two classes. Application-wide messages start at WM_APP.
#define WM_USER           0x0400
#define WM_APP            0x8000

// Dialog messages.
#define DM_GETDEFID (WM_USER + 0)
// Works out as 0x0401, a class-private number. Send it to dialog windows only, since another class
// may give that number its own meaning.
#define DM_SETDEFID (WM_USER + 1)

// ---- Window styles -------------------------------------------------------
#define WS_OVERLAPPED   0x00000000L
// Sets the top bit of a 32-bit style. GetWindowLongW and CREATESTRUCTW carry the style as a signed
// LONG, so a popup's style is negative there; convert it to DWORD before widening or ordering it.
#define WS_POPUP        0x80000000L
#define WS_CHILD        0x40000000L
#define WS_MINIMIZE     0x20000000L
#define WS_VISIBLE      0x10000000L
#define WS_DISABLED     0x08000000L
#define WS_CLIPSIBLINGS 0x04000000L
#define WS_CLIPCHILDREN 0x02000000L
// Equals WS_BORDER | WS_DLGFRAME. Test (style & WS_CAPTION) == WS_CAPTION, because a plain nonzero
// test also succeeds for a window that has just a border.
#define WS_CAPTION      0x00C00000L
#define WS_BORDER       0x00800000L
#define WS_DLGFRAME     0x00400000L
#define WS_VSCROLL      0x00200000L
#define WS_HSCROLL      0x00100000L
#define WS_SYSMENU      0x00080000L
#define WS_THICKFRAME   0x00040000L
#define WS_GROUP        0x00020000L
#define WS_TABSTOP      0x00010000L
// The sum is 0x00CF0000. The two literal bits have the values of WS_GROUP and WS_TABSTOP, so those
// bits do not by themselves show that a window is a grouped or tabbed control.
#define WS_OVERLAPPEDWINDOW                                                                        \
    (WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | 0x00020000L | 0x00010000L)
// Holds only the border half of WS_CAPTION, so a popup that wants a title bar must add WS_CAPTION
// itself.
#define WS_POPUPWINDOW (WS_POPUP | WS_BORDER | WS_SYSMENU)

// Extended styles go in dwExStyle and must not be mixed with the WS_ set, whose bits they reuse:
// 0x00010000 is WS_EX_CONTROLPARENT here and WS_TABSTOP there.
#define WS_EX_DLGMODALFRAME  0x00000001L
#define WS_EX_NOPARENTNOTIFY 0x00000004L
#define WS_EX_TOPMOST        0x00000008L
#define WS_EX_TRANSPARENT    0x00000020L
#define WS_EX_TOOLWINDOW     0x00000080L
#define WS_EX_WINDOWEDGE     0x00000100L
#define WS_EX_CLIENTEDGE     0x00000200L
#define WS_EX_CONTEXTHELP    0x00000400L
#define WS_EX_STATICEDGE     0x00020000L
#define WS_EX_CONTROLPARENT  0x00010000L

// Dialog styles.
#define DS_ABSALIGN    0x01L
#define DS_SYSMODAL    0x02L
#define DS_3DLOOK      0x04L
#define DS_FIXEDSYS    0x08L
#define DS_LOCALEDIT   0x20L
// In a template this bit also changes the layout: font data follows the title, and a reader that
// ignores the bit loses its place before the first item.
#define DS_SETFONT     0x40L
#define DS_MODALFRAME  0x80L
#define DS_NOIDLEMSG   0x100L
#define DS_CONTROL     0x400L
#define DS_CENTER      0x800L
#define DS_CONTEXTHELP 0x2000L
// Two bits together, 0x48. Compare the masked value with DS_SHELLFONT, since DS_SETFONT alone also
// gives a nonzero result.
#define DS_SHELLFONT   (DS_SETFONT | DS_FIXEDSYS)

// ---- Window slots --------------------------------------------------------
#define GWL_WNDPROC     (-4)
// Negative indexes name the system's own slots, while indexes from 0 up are byte offsets into the
// window's extra bytes. The GWL_ and GWLP_ names share values; what matters is that pointer-sized
// slots go through the LongPtr calls.
#define GWLP_WNDPROC    (-4)
#define GWLP_HINSTANCE  (-6)
#define GWLP_HWNDPARENT (-8)
#define GWL_STYLE       (-16)
#define GWL_EXSTYLE     (-20)
#define GWL_USERDATA    (-21)
#define GWLP_USERDATA   (-21)
#define GWL_ID          (-12)
#define GWLP_ID         (-12)
// Dialog slots: the message result, the dialog procedure and the user word.
#define DWLP_MSGRESULT  0
// The offsets follow the pointer size: 8 and 16 for this slot and the next in a 64-bit build, 4
// and 8 in a 32-bit one. Use the names, never fixed numbers.
#define DWLP_DLGPROC    ((LONG)sizeof(LRESULT))
#define DWLP_USER       ((LONG)(sizeof(LRESULT) + sizeof(DLGPROC)))
// The older names are aliases of the pointer-sized offsets, so they move with them, and the
// procedure and user word still need the LongPtr calls.
#define DWL_MSGRESULT   DWLP_MSGRESULT
#define DWL_DLGPROC     DWLP_DLGPROC
#define DWL_USER        DWLP_USER
// Extra bytes a window class needs for the three dialog slots. In a 64-bit build they take 3 * 8 =
// 24 bytes, which fits in 30; a class's own data starts after this size.
#define DLGWINDOWEXTRA  30

// ShowWindow.
#define SW_HIDE           0
// Show commands are plain numbers, not bits: SW_SHOWMAXIMIZED is 3 but is no combination of 1 and
// 2. Pass exactly one.
#define SW_SHOWNORMAL     1
#define SW_NORMAL         1
#define SW_SHOWMINIMIZED  2
#define SW_SHOWMAXIMIZED  3
#define SW_SHOWNOACTIVATE 4
#define SW_SHOW           5
#define SW_MINIMIZE       6
#define SW_SHOWNA         8
#define SW_RESTORE        9
#define SW_SHOWDEFAULT    10

// SetWindowPos.
#define SWP_NOSIZE       0x0001
// The SWP_NO flags switch parts of the call off, so uFlags of 0 moves, resizes and reorders at
// once. To change only the size, pass SWP_NOMOVE | SWP_NOZORDER.
#define SWP_NOMOVE       0x0002
#define SWP_NOZORDER     0x0004
#define SWP_NOREDRAW     0x0008
#define SWP_NOACTIVATE   0x0010
#define SWP_FRAMECHANGED 0x0020
#define SWP_SHOWWINDOW   0x0040
#define SWP_HIDEWINDOW   0x0080
// Special values for hWndInsertAfter, not real windows. HWND_TOP and HWND_DESKTOP are both null,
// so the meaning depends on the parameter; the LONG_PTR cast extends -1 and -2 to the full pointer
// width.
#define HWND_TOP         ((HWND)0)
#define HWND_BOTTOM      ((HWND)1)
#define HWND_TOPMOST     ((HWND)(LONG_PTR)-1)
#define HWND_NOTOPMOST   ((HWND)(LONG_PTR)-2)
#define HWND_DESKTOP     ((HWND)0)

// GetWindow.
#define GW_HWNDFIRST 0
#define GW_HWNDLAST  1
#define GW_HWNDNEXT  2
#define GW_HWNDPREV  3
#define GW_OWNER     4
#define GW_CHILD     5

// GetSystemMetrics.
#define SM_CXSCREEN     0
#define SM_CYSCREEN     1
#define SM_CXVSCROLL    2
#define SM_CYHSCROLL    3
#define SM_CYCAPTION    4
#define SM_CXBORDER     5
#define SM_CYBORDER     6
#define SM_CXDLGFRAME   7
#define SM_CYDLGFRAME   8
#define SM_CXFULLSCREEN 16
#define SM_CYFULLSCREEN 17
#define SM_CXEDGE       45
#define SM_CYEDGE       46

// PeekMessage.
#define PM_NOREMOVE 0x0000
#define PM_REMOVE   0x0001

// Dialog results and command ids.
#define IDOK     1
// Shared by message box results and button ids in WM_COMMAND. The choices start at 1, which leaves
// 0 free to mean that no box was shown.
#define IDCANCEL 2
#define IDABORT  3
#define IDRETRY  4
#define IDIGNORE 5
#define IDYES    6
#define IDNO     7

// WM_GETDLGCODE results.
#define DLGC_WANTARROWS      0x0001
// Bits a control combines to tell the dialog which keys it wants and what kind of control it is.
// The dialog keyboard code leaves to the control the keys claimed here.
#define DLGC_WANTTAB         0x0002
#define DLGC_WANTALLKEYS     0x0004
#define DLGC_HASSETSEL       0x0008
#define DLGC_DEFPUSHBUTTON   0x0010
#define DLGC_UNDEFPUSHBUTTON 0x0020
#define DLGC_RADIOBUTTON     0x0040
#define DLGC_WANTCHARS       0x0080
#define DLGC_STATIC          0x0100
#define DLGC_BUTTON          0x2000

// Owner draw.
#define ODT_MENU         1
#define ODT_LISTBOX      2
#define ODT_COMBOBOX     3
#define ODT_BUTTON       4
#define ODT_STATIC       5
#define ODA_DRAWENTIRE   0x0001
#define ODA_SELECT       0x0002
#define ODA_FOCUS        0x0004
#define ODS_SELECTED     0x0001
#define ODS_GRAYED       0x0002
#define ODS_DISABLED     0x0004
#define ODS_CHECKED      0x0008
#define ODS_FOCUS        0x0010
#define ODS_DEFAULT      0x0020
#define ODS_COMBOBOXEDIT 0x1000

// ---- Buttons -------------------------------------------------------------
#define BS_PUSHBUTTON      0x00000000L
// The button kinds are numbers in the low four bits, not flags. BS_AUTORADIOBUTTON, 9, has the bit
// of BS_DEFPUSHBUTTON, 1, so compare (style & BS_TYPEMASK) with the kind; the values from
// BS_LEFTTEXT on are separate bits.
#define BS_DEFPUSHBUTTON   0x00000001L
#define BS_CHECKBOX        0x00000002L
#define BS_AUTOCHECKBOX    0x00000003L
#define BS_RADIOBUTTON     0x00000004L
#define BS_3STATE          0x00000005L
#define BS_AUTO3STATE      0x00000006L
#define BS_GROUPBOX        0x00000007L
#define BS_USERBUTTON      0x00000008L
#define BS_AUTORADIOBUTTON 0x00000009L
#define BS_OWNERDRAW       0x0000000BL
#define BS_TYPEMASK        0x0000000FL
#define BS_LEFTTEXT        0x00000020L
#define BS_ICON            0x00000040L
#define BS_BITMAP          0x00000080L
#define BS_PUSHLIKE        0x00001000L
#define BS_MULTILINE       0x00002000L
#define BS_NOTIFY          0x00004000L

#define BM_GETCHECK 0x00F0
#define BM_SETCHECK 0x00F1
#define BM_GETSTATE 0x00F2
#define BM_SETSTATE 0x00F3
#define BM_SETSTYLE 0x00F4
#define BM_CLICK    0x00F5
#define BM_GETIMAGE 0x00F6
#define BM_SETIMAGE 0x00F7

// The first three are the check states, numbers in the low two bits; pushed and focus are added by
// BM_GETSTATE. A state of 0x0009 is checked with focus, so mask with 0x0003 before comparing.
#define BST_UNCHECKED     0x0000
#define BST_CHECKED       0x0001
#define BST_INDETERMINATE 0x0002
#define BST_PUSHED        0x0004
#define BST_FOCUS         0x0008

// Button notifications arrive in the high word of WM_COMMAND's wParam. BN_CLICKED is 0, the same
// as a menu command's code, so lParam, which is NULL for a menu, tells the two apart.
#define BN_CLICKED       0
#define BN_DOUBLECLICKED 5
#define BN_SETFOCUS      6
#define BN_KILLFOCUS     7

#define IMAGE_BITMAP 0
#define IMAGE_ICON   1

// ---- Edit ----------------------------------------------------------------
#define ES_LEFT        0x0000L
// Left, centre and right are the values 0 to 2 of the low two bits, so ES_LEFT cannot be tested
// with a mask alone; it is the absence of the other two.
#define ES_CENTER      0x0001L
#define ES_RIGHT       0x0002L
#define ES_MULTILINE   0x0004L
#define ES_UPPERCASE   0x0008L
#define ES_LOWERCASE   0x0010L
#define ES_PASSWORD    0x0020L
#define ES_AUTOVSCROLL 0x0040L
#define ES_AUTOHSCROLL 0x0080L
#define ES_NOHIDESEL   0x0100L
#define ES_READONLY    0x0800L
#define ES_WANTRETURN  0x1000L
#define ES_NUMBER      0x2000L

#define EM_GETSEL          0x00B0
#define EM_SETSEL          0x00B1
#define EM_GETMODIFY       0x00B8
#define EM_SETMODIFY       0x00B9
#define EM_GETLINECOUNT    0x00BA
#define EM_REPLACESEL      0x00C2
#define EM_LIMITTEXT       0x00C5
#define EM_SETLIMITTEXT    EM_LIMITTEXT
#define EM_SETPASSWORDCHAR 0x00CC
#define EM_SETREADONLY     0x00CF
#define EM_GETPASSWORDCHAR 0x00D2
#define EM_GETLIMITTEXT    0x00D5

// Edit codes start at 0x0100, above the small numbers used by buttons, lists and combo boxes.
#define EN_SETFOCUS  0x0100
#define EN_KILLFOCUS 0x0200
#define EN_CHANGE    0x0300
#define EN_UPDATE    0x0400
#define EN_MAXTEXT   0x0501

// ---- Static --------------------------------------------------------------
#define SS_LEFT           0x00000000L
// The static kinds are numbers under SS_TYPEMASK: SS_ICON, 3, contains the bits of both SS_CENTER
// and SS_RIGHT. Mask with 0x1F and compare; the flags from SS_NOPREFIX on can be combined.
#define SS_CENTER         0x00000001L
#define SS_RIGHT          0x00000002L
#define SS_ICON           0x00000003L
#define SS_BLACKRECT      0x00000004L
#define SS_GRAYRECT       0x00000005L
#define SS_WHITERECT      0x00000006L
#define SS_BLACKFRAME     0x00000007L
#define SS_GRAYFRAME      0x00000008L
#define SS_WHITEFRAME     0x00000009L
#define SS_SIMPLE         0x0000000BL
#define SS_LEFTNOWORDWRAP 0x0000000CL
#define SS_OWNERDRAW      0x0000000DL
#define SS_BITMAP         0x0000000EL
#define SS_ETCHEDHORZ     0x00000010L
#define SS_ETCHEDVERT     0x00000011L
#define SS_ETCHEDFRAME    0x00000012L
#define SS_TYPEMASK       0x0000001FL
#define SS_NOPREFIX       0x00000080L
#define SS_NOTIFY         0x00000100L
#define SS_CENTERIMAGE    0x00000200L
#define SS_SUNKEN         0x00001000L

#define STM_SETICON  0x0170
#define STM_GETICON  0x0171
#define STM_SETIMAGE 0x0172
#define STM_GETIMAGE 0x0173

#define STN_CLICKED 0

// ---- List box ------------------------------------------------------------
#define LBS_NOTIFY            0x0001L
#define LBS_SORT              0x0002L
#define LBS_NOREDRAW          0x0004L
#define LBS_MULTIPLESEL       0x0008L
#define LBS_OWNERDRAWFIXED    0x0010L
#define LBS_OWNERDRAWVARIABLE 0x0020L
// An owner-drawn list without this bit keeps the lParam of LB_ADDSTRING as item data instead of
// copying text, by the Win32 contract. Do not ask such a list for strings.
#define LBS_HASSTRINGS        0x0040L
#define LBS_USETABSTOPS       0x0080L
#define LBS_NOINTEGRALHEIGHT  0x0100L
#define LBS_MULTICOLUMN       0x0200L
#define LBS_WANTKEYBOARDINPUT 0x0400L
#define LBS_EXTENDEDSEL       0x0800L
#define LBS_DISABLENOSCROLL   0x1000L
#define LBS_NOSEL             0x4000L
// Mixes list bits with window bits and gives 0x00A00003. Because it includes LBS_SORT, an item
// added with LB_ADDSTRING may not land at the end, so use the index returned.
#define LBS_STANDARD          (LBS_NOTIFY | LBS_SORT | WS_VSCROLL | WS_BORDER)

#define LB_ADDSTRING       0x0180
#define LB_INSERTSTRING    0x0181
#define LB_DELETESTRING    0x0182
#define LB_RESETCONTENT    0x0184
#define LB_SETSEL          0x0185
#define LB_SETCURSEL       0x0186
#define LB_GETSEL          0x0187
#define LB_GETCURSEL       0x0188
#define LB_GETTEXT         0x0189
#define LB_GETTEXTLEN      0x018A
#define LB_GETCOUNT        0x018B
#define LB_SELECTSTRING    0x018C
#define LB_GETTOPINDEX     0x018E
#define LB_FINDSTRING      0x018F
#define LB_GETSELCOUNT     0x0190
#define LB_GETSELITEMS     0x0191
#define LB_SETTABSTOPS     0x0192
#define LB_SETTOPINDEX     0x0197
#define LB_GETITEMRECT     0x0198
#define LB_GETITEMDATA     0x0199
#define LB_SETITEMDATA     0x019A
#define LB_SETCARETINDEX   0x019E
#define LB_GETCARETINDEX   0x019F
#define LB_SETITEMHEIGHT   0x01A0
#define LB_GETITEMHEIGHT   0x01A1
#define LB_FINDSTRINGEXACT 0x01A2

#define LB_OKAY     0
// Test against this value, not zero, because index 0 is the first item. LB_GETCURSEL also answers
// it when nothing is selected, and item data of -1 cannot be told from an error.
#define LB_ERR      (-1)
#define LB_ERRSPACE (-2)

// The code travels in 16 bits of wParam, so -2 arrives as 0xFFFE. Convert it to a signed 16-bit
// value before comparing.
#define LBN_ERRSPACE  (-2)
#define LBN_SELCHANGE 1
#define LBN_DBLCLK    2
#define LBN_SELCANCEL 3
#define LBN_SETFOCUS  4
#define LBN_KILLFOCUS 5

// ---- Combo box -----------------------------------------------------------
#define CBS_SIMPLE            0x0001L
// The three kinds share the low two bits: CBS_DROPDOWNLIST, 3, equals CBS_SIMPLE | CBS_DROPDOWN.
// Compare (style & 3) with the wanted kind.
#define CBS_DROPDOWN          0x0002L
#define CBS_DROPDOWNLIST      0x0003L
#define CBS_OWNERDRAWFIXED    0x0010L
#define CBS_OWNERDRAWVARIABLE 0x0020L
#define CBS_AUTOHSCROLL       0x0040L
#define CBS_OEMCONVERT        0x0080L
#define CBS_SORT              0x0100L
#define CBS_HASSTRINGS        0x0200L
#define CBS_NOINTEGRALHEIGHT  0x0400L
#define CBS_DISABLENOSCROLL   0x0800L

// Combo box numbers do not run parallel to the list box ones: adding a string is 0x0143 here and
// 0x0180 there. Code shared by both controls needs a separate message for each.
#define CB_GETEDITSEL      0x0140
#define CB_LIMITTEXT       0x0141
#define CB_SETEDITSEL      0x0142
#define CB_ADDSTRING       0x0143
#define CB_DELETESTRING    0x0144
#define CB_GETCOUNT        0x0146
#define CB_GETCURSEL       0x0147
#define CB_GETLBTEXT       0x0148
#define CB_GETLBTEXTLEN    0x0149
#define CB_INSERTSTRING    0x014A
#define CB_RESETCONTENT    0x014B
#define CB_FINDSTRING      0x014C
#define CB_SELECTSTRING    0x014D
#define CB_SETCURSEL       0x014E
#define CB_SHOWDROPDOWN    0x014F
#define CB_GETITEMDATA     0x0150
#define CB_SETITEMDATA     0x0151
#define CB_SETITEMHEIGHT   0x0153
#define CB_GETITEMHEIGHT   0x0154
#define CB_GETDROPPEDSTATE 0x0157
#define CB_FINDSTRINGEXACT 0x0158

#define CB_OKAY     0
#define CB_ERR      (-1)
#define CB_ERRSPACE (-2)

// These differ from the LBN_ codes: focus gained is 3 here and 4 for a list box, and the space
// error is -1, not -2. Identify the control before reading its code.
#define CBN_ERRSPACE     (-1)
#define CBN_SELCHANGE    1
#define CBN_DBLCLK       2
#define CBN_SETFOCUS     3
#define CBN_KILLFOCUS    4
#define CBN_EDITCHANGE   5
#define CBN_EDITUPDATE   6
#define CBN_DROPDOWN     7
#define CBN_CLOSEUP      8
#define CBN_SELENDOK     9
#define CBN_SELENDCANCEL 10

// ---- Scroll bar ----------------------------------------------------------
#define SBS_HORZ 0x0000L
#define SBS_VERT 0x0001L

#define SB_HORZ 0
#define SB_VERT 1
#define SB_CTL  2

// Each number up to 3, and 6 and 7, has a vertical and a horizontal name. They arrive in the low
// word of WM_VSCROLL and WM_HSCROLL, so one switch must not list both names of a pair.
#define SB_LINEUP        0
#define SB_LINELEFT      0
#define SB_LINEDOWN      1
#define SB_LINERIGHT     1
#define SB_PAGEUP        2
#define SB_PAGELEFT      2
#define SB_PAGEDOWN      3
#define SB_PAGERIGHT     3
// The position sent along with the two thumb codes has only 16 bits. For larger ranges fetch it
// with SBM_GETSCROLLINFO, using SIF_TRACKPOS during a drag.
#define SB_THUMBPOSITION 4
#define SB_THUMBTRACK    5
#define SB_TOP           6
#define SB_LEFT          6
#define SB_BOTTOM        7
#define SB_RIGHT         7
#define SB_ENDSCROLL     8

#define SBM_SETPOS         0x00E0
#define SBM_GETPOS         0x00E1
#define SBM_SETRANGE       0x00E2
#define SBM_GETRANGE       0x00E3
#define SBM_SETRANGEREDRAW 0x00E6
#define SBM_SETSCROLLINFO  0x00E9
#define SBM_GETSCROLLINFO  0x00EA

#define SIF_RANGE    0x0001
#define SIF_PAGE     0x0002
#define SIF_POS      0x0004
#define SIF_TRACKPOS 0x0010
// Adds up to 0x0017; bit 0x0008 is not part of it.
#define SIF_ALL      (SIF_RANGE | SIF_PAGE | SIF_POS | SIF_TRACKPOS)

// Set cbSize and fMask before use, for reading as well as writing, because fMask selects the
// fields that take part. By the Win32 contract nMax is inclusive and the highest position is nMax
// - nPage + 1: for 0 to 99 with a page of 10 that is 90.
struct SCROLLINFO
{
    UINT cbSize;
    UINT fMask;
    int nMin;
    int nMax;
    UINT nPage;
    int nPos;
    int nTrackPos;
};
typedef SCROLLINFO *LPSCROLLINFO;
typedef const SCROLLINFO *LPCSCROLLINFO;

// ---- Message boxes and help ----------------------------------------------
#define MB_OK               0x00000000L
// uType is made of fields: buttons in the low four bits, the icon in the next four, then the
// default button. MB_YESNO | MB_ICONWARNING is 0x34. The warning icon, 0x30, contains the bits of
// the error and question icons, so compare whole fields.
#define MB_OKCANCEL         0x00000001L
#define MB_ABORTRETRYIGNORE 0x00000002L
#define MB_YESNOCANCEL      0x00000003L
#define MB_YESNO            0x00000004L
#define MB_RETRYCANCEL      0x00000005L
#define MB_TYPEMASK         0x0000000FL
#define MB_ICONHAND         0x00000010L
#define MB_ICONSTOP         MB_ICONHAND
#define MB_ICONERROR        MB_ICONHAND
#define MB_ICONQUESTION     0x00000020L
#define MB_ICONEXCLAMATION  0x00000030L
#define MB_ICONWARNING      MB_ICONEXCLAMATION
#define MB_ICONASTERISK     0x00000040L
#define MB_ICONINFORMATION  MB_ICONASTERISK
#define MB_DEFBUTTON1       0x00000000L
#define MB_DEFBUTTON2       0x00000100L
#define MB_DEFBUTTON3       0x00000200L
#define MB_APPLMODAL        0x00000000L
#define MB_SYSTEMMODAL      0x00001000L
#define MB_TASKMODAL        0x00002000L
#define MB_SETFOREGROUND    0x00010000L
#define MB_TOPMOST          0x00040000L

// Commands for uCommand of WinHelpW and WinHelpA; they decide how dwData is read. HELP_INDEX and
// HELP_CONTENTS are the same number and cannot be told apart.
#define HELP_CONTEXT      0x0001
#define HELP_QUIT         0x0002
#define HELP_INDEX        0x0003
#define HELP_CONTENTS     0x0003
#define HELP_HELPONHELP   0x0004
#define HELP_CONTEXTPOPUP 0x0008
#define HELP_FINDER       0x000B
#define HELP_CONTEXTMENU  0x000A
#define HELP_WM_HELP      0x000C

// ---- Hooks ---------------------------------------------------------------
#define WH_GETMESSAGE  3
#define WH_CALLWNDPROC 4
// A hook procedure acts on this code; by the Win32 contract a negative code must go straight to
// CallNextHookEx.
#define HC_ACTION      0

// ---- Window classes and objects ------------------------------------------
#define CW_USEDEFAULT ((int)0x80000000)

ZVAPI ATOM WINAPI RegisterClassW(const WNDCLASSW *lpWndClass) noexcept;
ZVAPI BOOL WINAPI UnregisterClassW(LPCWSTR lpClassName, HINSTANCE hInstance) noexcept;
ZVAPI HWND WINAPI CreateWindowExW(DWORD dwExStyle, LPCWSTR lpClassName, LPCWSTR lpWindowName,
                                  DWORD dwStyle, int X, int Y, int nWidth, int nHeight,
                                  HWND hWndParent, HMENU hMenu, HINSTANCE hInstance,
                                  LPVOID lpParam) noexcept;
ZVAPI HWND WINAPI CreateWindowExA(DWORD dwExStyle, LPCSTR lpClassName, LPCSTR lpWindowName,
                                  DWORD dwStyle, int X, int Y, int nWidth, int nHeight,
                                  HWND hWndParent, HMENU hMenu, HINSTANCE hInstance,
                                  LPVOID lpParam) noexcept;
ZVAPI BOOL WINAPI DestroyWindow(HWND hWnd) noexcept;
ZVAPI BOOL WINAPI IsWindow(HWND hWnd) noexcept;
ZVAPI LRESULT WINAPI DefWindowProcW(HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam) noexcept;
// Subclassing code calls the procedure it replaced through this, after saving the value returned
// by SetWindowLongPtrW for GWLP_WNDPROC. Without that call the control loses its own behaviour.
ZVAPI LRESULT WINAPI CallWindowProcW(WNDPROC lpPrevWndFunc, HWND hWnd, UINT Msg, WPARAM wParam,
                                     LPARAM lParam) noexcept;

// The result is a 32-bit LONG, which suits styles and ids. A procedure or object pointer read this
// way loses its upper half in a 64-bit build; use GetWindowLongPtrW.
ZVAPI LONG WINAPI GetWindowLongW(HWND hWnd, int nIndex) noexcept;
ZVAPI LONG WINAPI SetWindowLongW(HWND hWnd, int nIndex, LONG dwNewLong) noexcept;
ZVAPI LONG_PTR WINAPI GetWindowLongPtrW(HWND hWnd, int nIndex) noexcept;
// Returns the previous value, so 0 can mean either failure or an earlier value of 0. To tell them
// apart, clear the last error before the call and read it afterwards.
ZVAPI LONG_PTR WINAPI SetWindowLongPtrW(HWND hWnd, int nIndex, LONG_PTR dwNewLong) noexcept;
ZVAPI int WINAPI GetClassNameW(HWND hWnd, LPWSTR lpClassName, int nMaxCount) noexcept;
ZVAPI int WINAPI GetClassNameA(HWND hWnd, LPSTR lpClassName, int nMaxCount) noexcept;

ZVAPI BOOL WINAPI SetWindowTextW(HWND hWnd, LPCWSTR lpString) noexcept;
ZVAPI BOOL WINAPI SetWindowTextA(HWND hWnd, LPCSTR lpString) noexcept;
// nMaxCount counts characters with the NUL, while GetWindowTextLengthW leaves the NUL out.
// Allocate the length plus one.
ZVAPI int WINAPI GetWindowTextW(HWND hWnd, LPWSTR lpString, int nMaxCount) noexcept;
ZVAPI int WINAPI GetWindowTextA(HWND hWnd, LPSTR lpString, int nMaxCount) noexcept;
ZVAPI int WINAPI GetWindowTextLengthW(HWND hWnd) noexcept;

ZVAPI HWND WINAPI GetParent(HWND hWnd) noexcept;
ZVAPI HWND WINAPI SetParent(HWND hWndChild, HWND hWndNewParent) noexcept;
ZVAPI HWND WINAPI GetWindow(HWND hWnd, UINT uCmd) noexcept;
ZVAPI BOOL WINAPI IsChild(HWND hWndParent, HWND hWnd) noexcept;
ZVAPI BOOL WINAPI EnumChildWindows(HWND hWndParent, WNDENUMPROC lpEnumFunc, LPARAM lParam) noexcept;
ZVAPI HWND WINAPI FindWindowW(LPCWSTR lpClassName, LPCWSTR lpWindowName) noexcept;
ZVAPI HWND WINAPI FindWindowA(LPCSTR lpClassName, LPCSTR lpWindowName) noexcept;
ZVAPI HWND WINAPI GetDesktopWindow(void) noexcept;
ZVAPI DWORD WINAPI GetWindowThreadProcessId(HWND hWnd, LPDWORD lpdwProcessId) noexcept;

// The result describes the earlier state, not success: by the Win32 contract it is nonzero when
// the window was disabled before.
ZVAPI BOOL WINAPI EnableWindow(HWND hWnd, BOOL bEnable) noexcept;
ZVAPI BOOL WINAPI IsWindowEnabled(HWND hWnd) noexcept;
ZVAPI BOOL WINAPI ShowWindow(HWND hWnd, int nCmdShow) noexcept;
ZVAPI BOOL WINAPI IsWindowVisible(HWND hWnd) noexcept;
ZVAPI HWND WINAPI SetFocus(HWND hWnd) noexcept;
ZVAPI HWND WINAPI GetFocus(void) noexcept;
ZVAPI HWND WINAPI GetActiveWindow(void) noexcept;
ZVAPI HWND WINAPI SetActiveWindow(HWND hWnd) noexcept;
ZVAPI BOOL WINAPI SetForegroundWindow(HWND hWnd) noexcept;

// Gives screen coordinates, whereas GetClientRect starts at 0, 0. Map this rectangle into the
// parent before passing it to MoveWindow for a child.
ZVAPI BOOL WINAPI GetWindowRect(HWND hWnd, LPRECT lpRect) noexcept;
ZVAPI BOOL WINAPI GetClientRect(HWND hWnd, LPRECT lpRect) noexcept;
ZVAPI BOOL WINAPI MoveWindow(HWND hWnd, int X, int Y, int nWidth, int nHeight,
                             BOOL bRepaint) noexcept;
// cx and cy are a width and height, not a right and bottom corner; a RECT must be converted by
// subtraction first.
ZVAPI BOOL WINAPI SetWindowPos(HWND hWnd, HWND hWndInsertAfter, int X, int Y, int cx, int cy,
                               UINT uFlags) noexcept;
ZVAPI BOOL WINAPI ClientToScreen(HWND hWnd, LPPOINT lpPoint) noexcept;
ZVAPI BOOL WINAPI ScreenToClient(HWND hWnd, LPPOINT lpPoint) noexcept;
// A RECT can be mapped as two points by passing its address with a count of 2, since it is laid
// out as two corners.
ZVAPI int WINAPI MapWindowPoints(HWND hWndFrom, HWND hWndTo, LPPOINT lpPoints,
                                 UINT cPoints) noexcept;
ZVAPI HWND WINAPI WindowFromPoint(POINT Point) noexcept;
ZVAPI HWND WINAPI ChildWindowFromPoint(HWND hWndParent, POINT Point) noexcept;
ZVAPI int WINAPI GetSystemMetrics(int nIndex) noexcept;
ZVAPI BOOL WINAPI InvalidateRect(HWND hWnd, const RECT *lpRect, BOOL bErase) noexcept;
ZVAPI BOOL WINAPI UpdateWindow(HWND hWnd) noexcept;

// Rectangles.
ZVAPI BOOL WINAPI SetRect(LPRECT lprc, int xLeft, int yTop, int xRight, int yBottom) noexcept;
ZVAPI BOOL WINAPI SetRectEmpty(LPRECT lprc) noexcept;
ZVAPI BOOL WINAPI IsRectEmpty(const RECT *lprc) noexcept;
ZVAPI BOOL WINAPI OffsetRect(LPRECT lprc, int dx, int dy) noexcept;
// Moves both opposite edges, so a width of 10 with dx of 2 becomes 14. Negative amounts shrink the
// rectangle.
ZVAPI BOOL WINAPI InflateRect(LPRECT lprc, int dx, int dy) noexcept;
// The right and bottom edges are outside: for a rectangle from 0 to 10, x = 9 is in and x = 10 is
// not.
ZVAPI BOOL WINAPI PtInRect(const RECT *lprc, POINT pt) noexcept;
ZVAPI BOOL WINAPI IntersectRect(LPRECT lprcDst, const RECT *lprcSrc1,
                                const RECT *lprcSrc2) noexcept;
ZVAPI BOOL WINAPI CopyRect(LPRECT lprcDst, const RECT *lprcSrc) noexcept;

// ---- Messages ------------------------------------------------------------
ZVAPI LRESULT WINAPI SendMessageW(HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam) noexcept;
// The ANSI form converts the text of WM_SETTEXT, WM_GETTEXT and the string
// messages of list and combo boxes through the system code page.
ZVAPI LRESULT WINAPI SendMessageA(HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam) noexcept;
// Returns without waiting for the message to be handled, so data that lParam points to must
// outlive the call. Use SendMessageW for pointers to local variables.
ZVAPI BOOL WINAPI PostMessageW(HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam) noexcept;
ZVAPI BOOL WINAPI PostThreadMessageW(DWORD idThread, UINT Msg, WPARAM wParam,
                                     LPARAM lParam) noexcept;
ZVAPI void WINAPI PostQuitMessage(int nExitCode) noexcept;
// Takes the next message of the thread's queue; when the queue is empty, runs
// the next action of the thread's script. FALSE on WM_QUIT, and when both the
// queue and the script are empty (nothing can ever arrive: a loop would hang).
ZVAPI BOOL WINAPI GetMessageW(LPMSG lpMsg, HWND hWnd, UINT wMsgFilterMin,
                              UINT wMsgFilterMax) noexcept;
ZVAPI BOOL WINAPI PeekMessageW(LPMSG lpMsg, HWND hWnd, UINT wMsgFilterMin, UINT wMsgFilterMax,
                               UINT wRemoveMsg) noexcept;
ZVAPI LRESULT WINAPI DispatchMessageW(const MSG *lpMsg) noexcept;
ZVAPI BOOL WINAPI TranslateMessage(const MSG *lpMsg) noexcept;
// Call it before TranslateMessage and DispatchMessageW. TRUE means the message has been processed,
// and dispatching it again would handle the key twice.
ZVAPI BOOL WINAPI IsDialogMessageW(HWND hDlg, LPMSG lpMsg) noexcept;
ZVAPI BOOL WINAPI InSendMessage(void) noexcept;

ZVAPI HHOOK WINAPI SetWindowsHookExW(int idHook, HOOKPROC lpfn, HINSTANCE hmod,
                                     DWORD dwThreadId) noexcept;
ZVAPI BOOL WINAPI UnhookWindowsHookEx(HHOOK hhk) noexcept;
// Passes the event on to the next hook; a hook procedure that skips it cuts off the hooks
// installed earlier.
ZVAPI LRESULT WINAPI CallNextHookEx(HHOOK hhk, int nCode, WPARAM wParam, LPARAM lParam) noexcept;

// ---- Dialogs -------------------------------------------------------------
ZVAPI HWND WINAPI CreateDialogParamW(HINSTANCE hInstance, LPCWSTR lpTemplateName, HWND hWndParent,
                                     DLGPROC lpDialogFunc, LPARAM dwInitParam) noexcept;
// The modeless form returns the window at once and the caller runs the message loop. End such a
// dialog with DestroyWindow, not EndDialog.
ZVAPI HWND WINAPI CreateDialogIndirectParamW(HINSTANCE hInstance, LPCDLGTEMPLATEW lpTemplate,
                                             HWND hWndParent, DLGPROC lpDialogFunc,
                                             LPARAM dwInitParam) noexcept;
// Returns the value given to EndDialog. By the Win32 contract -1 reports a failure to create the
// dialog, so do not use it as a result of your own.
ZVAPI INT_PTR WINAPI DialogBoxParamW(HINSTANCE hInstance, LPCWSTR lpTemplateName, HWND hWndParent,
                                     DLGPROC lpDialogFunc, LPARAM dwInitParam) noexcept;
ZVAPI INT_PTR WINAPI DialogBoxParamA(HINSTANCE hInstance, LPCSTR lpTemplateName, HWND hWndParent,
                                     DLGPROC lpDialogFunc, LPARAM dwInitParam) noexcept;
ZVAPI INT_PTR WINAPI DialogBoxIndirectParamW(HINSTANCE hInstance, LPCDLGTEMPLATEW hDialogTemplate,
                                             HWND hWndParent, DLGPROC lpDialogFunc,
                                             LPARAM dwInitParam) noexcept;
ZVAPI BOOL WINAPI EndDialog(HWND hDlg, INT_PTR nResult) noexcept;
// This is the window procedure that calls the dialog procedure. Calling it from a dialog procedure
// for unhandled messages leads to recursion; return FALSE there instead.
ZVAPI LRESULT WINAPI DefDlgProcW(HWND hDlg, UINT Msg, WPARAM wParam, LPARAM lParam) noexcept;
ZVAPI HWND WINAPI GetDlgItem(HWND hDlg, int nIDDlgItem) noexcept;
ZVAPI int WINAPI GetDlgCtrlID(HWND hWnd) noexcept;
ZVAPI LRESULT WINAPI SendDlgItemMessageW(HWND hDlg, int nIDDlgItem, UINT Msg, WPARAM wParam,
                                         LPARAM lParam) noexcept;
ZVAPI LRESULT WINAPI SendDlgItemMessageA(HWND hDlg, int nIDDlgItem, UINT Msg, WPARAM wParam,
                                         LPARAM lParam) noexcept;
ZVAPI BOOL WINAPI SetDlgItemTextW(HWND hDlg, int nIDDlgItem, LPCWSTR lpString) noexcept;
ZVAPI BOOL WINAPI SetDlgItemTextA(HWND hDlg, int nIDDlgItem, LPCSTR lpString) noexcept;
ZVAPI UINT WINAPI GetDlgItemTextW(HWND hDlg, int nIDDlgItem, LPWSTR lpString, int cchMax) noexcept;
ZVAPI UINT WINAPI GetDlgItemTextA(HWND hDlg, int nIDDlgItem, LPSTR lpString, int cchMax) noexcept;
ZVAPI BOOL WINAPI SetDlgItemInt(HWND hDlg, int nIDDlgItem, UINT uValue, BOOL bSigned) noexcept;
// A result of 0 may be a real zero or text that is no number; lpTranslated tells which. With
// bSigned the negative value comes back in a UINT and needs a cast to int.
ZVAPI UINT WINAPI GetDlgItemInt(HWND hDlg, int nIDDlgItem, BOOL *lpTranslated,
                                BOOL bSigned) noexcept;
ZVAPI BOOL WINAPI CheckDlgButton(HWND hDlg, int nIDButton, UINT uCheck) noexcept;
ZVAPI UINT WINAPI IsDlgButtonChecked(HWND hDlg, int nIDButton) noexcept;
// Clears the buttons of the id range and checks one, so the group's ids must be consecutive and
// hold no unrelated control.
ZVAPI BOOL WINAPI CheckRadioButton(HWND hDlg, int nIDFirstButton, int nIDLastButton,
                                   int nIDCheckButton) noexcept;
// Follows WS_TABSTOP, as the Tab key does, while GetNextDlgGroupItem moves within a WS_GROUP
// group, as the arrow keys do.
ZVAPI HWND WINAPI GetNextDlgTabItem(HWND hDlg, HWND hCtl, BOOL bPrevious) noexcept;
ZVAPI HWND WINAPI GetNextDlgGroupItem(HWND hDlg, HWND hCtl, BOOL bPrevious) noexcept;
ZVAPI BOOL WINAPI MapDialogRect(HWND hDlg, LPRECT lpRect) noexcept;
// Packs the horizontal unit in the low word and the vertical in the high word. A dialog unit is a
// quarter of the first and an eighth of the second: with 8 by 16, 40 by 40 units are 80 by 80
// pixels.
ZVAPI LONG WINAPI GetDialogBaseUnits(void) noexcept;

// Icons: a handle stands for a module's icon resource (RT_GROUP_ICON or
// RT_ICON); NULL when the module has none of that id.
ZVAPI HICON WINAPI LoadIconW(HINSTANCE hInstance, LPCWSTR lpIconName) noexcept;
ZVAPI BOOL WINAPI DestroyIcon(HICON hIcon) noexcept;

// Message boxes and help are recorded; the thread's script answers a box
// (zvplat/ui.h). A box with no answer waiting takes its cancel choice.
ZVAPI int WINAPI MessageBoxW(HWND hWnd, LPCWSTR lpText, LPCWSTR lpCaption, UINT uType) noexcept;
ZVAPI int WINAPI MessageBoxA(HWND hWnd, LPCSTR lpText, LPCSTR lpCaption, UINT uType) noexcept;
ZVAPI BOOL WINAPI WinHelpW(HWND hWndMain, LPCWSTR lpszHelp, UINT uCommand,
                           ULONG_PTR dwData) noexcept;
ZVAPI BOOL WINAPI WinHelpA(HWND hWndMain, LPCSTR lpszHelp, UINT uCommand,
                           ULONG_PTR dwData) noexcept;
ZVAPI BOOL WINAPI MessageBeep(UINT uType) noexcept;

// The step through DWORD keeps a high word of 0x8000 or more from being sign-extended when widened
// to a 64-bit parameter. Signed coordinates must be taken back out as 16-bit values.
#define MAKEWPARAM(l, h)            ((WPARAM)(DWORD)MAKELONG(l, h))
#define MAKELPARAM(l, h)            ((LPARAM)(DWORD)MAKELONG(l, h))
#define MAKELRESULT(l, h)           ((LRESULT)(DWORD)MAKELONG(l, h))
// These split a WM_COMMAND: id in the low word of wParam, notification code in the high word,
// control handle in lParam. Each takes both parameters but expands only the one it needs, so pass
// arguments without side effects.
#define GET_WM_COMMAND_ID(wp, lp)   LOWORD(wp)
#define GET_WM_COMMAND_CMD(wp, lp)  HIWORD(wp)
#define GET_WM_COMMAND_HWND(wp, lp) ((HWND)(lp))
