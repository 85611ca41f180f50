// The window-system interface that programs are written against: windows,
// messages, menus, dialogs, painting and the few kernel services a program
// needs.  Names and numeric values follow the classic Windows interface so
// that programs written for it read naturally; everything behind it is ours.
#pragma once

#include <cstdint>

// ---------------------------------------------------------------- base types
typedef int BOOL;
typedef unsigned int UINT;
typedef uint8_t BYTE;
typedef uint16_t WORD;
typedef uint32_t DWORD;
// Fixed at 32 bits, even where the host's own C long has 64. Values that may hold a pointer use
// LONG_PTR instead.
typedef int32_t LONG;
// Pointer-sized, as LPARAM and LRESULT are, so a handle or a buffer address fits in a message.
// Passing one through UINT or DWORD would cut it on a 64-bit host.
typedef uintptr_t WPARAM;
typedef intptr_t LPARAM;
typedef intptr_t LRESULT;
typedef intptr_t LONG_PTR;
typedef char* LPSTR;
typedef const char* LPCSTR;
typedef void* LPVOID;
typedef DWORD COLORREF;   // 0x00BBGGRR

#ifndef TRUE
#define TRUE 1
#endif
#ifndef FALSE
#define FALSE 0
#endif
#define CALLBACK
#define WINAPI

// Handles are opaque; their values are small numbers looked up by the system,
// so a stale handle is detected instead of followed.
struct HWND__;     typedef HWND__* HWND;
// Each kind of handle points to a struct of its own that this header only declares. The compiler
// therefore rejects a menu handle where a device context is wanted, and code that sees just this
// declaration cannot dereference one.
struct HMENU__;    typedef HMENU__* HMENU;
struct HINSTANCE__; typedef HINSTANCE__* HINSTANCE;
struct HACCEL__;   typedef HACCEL__* HACCEL;
struct HDC__;      typedef HDC__* HDC;
struct HGDIOBJ__;  typedef HGDIOBJ__* HGDIOBJ;
// The drawing-object handles are one and the same type, so SelectObject and DeleteObject take them
// without a cast. The price is that the compiler does not notice a font passed as a brush, and
// functions cannot be overloaded on the difference.
typedef HGDIOBJ HBITMAP;
typedef HGDIOBJ HFONT;
typedef HGDIOBJ HBRUSH;
typedef HGDIOBJ HICON;
typedef HGDIOBJ HCURSOR;
struct HGLOBAL__;  typedef HGLOBAL__* HGLOBAL;

// Both halves are cut to 16 bits first, so a negative low half cannot spill into the high one. The
// high half becomes a DWORD before the shift, because a promoted int could shift into its sign
// bit. MAKELONG(5, 2) is 0x00020005.
#define MAKELONG(lo, hi) ((LONG)(((WORD)(lo)) | (((DWORD)(WORD)(hi)) << 16)))
// Going through DWORD makes the widening to a 64-bit LPARAM fill with zeros: MAKELPARAM(0, 0x8000)
// is 0x80000000, not a negative number.
#define MAKELPARAM(lo, hi) ((LPARAM)(DWORD)MAKELONG(lo, hi))
// Drops the sign along with the upper bits. A coordinate of -1 packed with MAKELPARAM comes back
// as 65535, so a caller that expects negative positions must cast the result to short.
#define LOWORD(l) ((WORD)((DWORD)(l) & 0xFFFF))
// Takes bits 16 to 31 only; on a 64-bit WPARAM or LPARAM the bits above them are discarded by the
// DWORD cast.
#define HIWORD(l) ((WORD)(((DWORD)(l) >> 16) & 0xFFFF))
#define LOBYTE(w) ((BYTE)((w) & 0xFF))
#define HIBYTE(w) ((BYTE)(((WORD)(w) >> 8) & 0xFF))
// Red goes in the lowest byte, the reverse of the usual RRGGBB notation: RGB(255, 128, 0) is
// 0x000080FF. Components above 255 wrap, since each is cut to a byte.
#define RGB(r, g, b) ((COLORREF)(((BYTE)(r)) | ((WORD)((BYTE)(g)) << 8) | (((DWORD)(BYTE)(b)) << 16)))
#define GetRValue(c) ((BYTE)(c))
#define GetGValue(c) ((BYTE)((c) >> 8))
#define GetBValue(c) ((BYTE)((c) >> 16))
// The result is a number of at most 0xFFFF in a pointer type, not the address of a string. Code
// that accepts resource names must tell the two apart before it reads characters through the
// pointer.
#define MAKEINTRESOURCE(i) ((LPCSTR)(uintptr_t)(WORD)(i))

struct POINT { int x, y; };
// By the Windows convention right and bottom lie just outside the area, so a width is right -
// left: left 8 and right 24 span 16 pixels.
struct RECT { int left, top, right, bottom; };

// The first four fields are the arguments a window procedure receives. The time and the mouse
// position have no place in a WNDPROC call, so a procedure does not get them as arguments.
struct MSG {
    HWND hwnd;
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
    DWORD time;
    POINT pt;
};
typedef MSG* LPMSG;

typedef LRESULT(CALLBACK* WNDPROC)(HWND, UINT, WPARAM, LPARAM);
// Unlike a WNDPROC this returns a BOOL: by convention TRUE says the message was handled, and FALSE
// leaves it to the default dialog handling.
typedef BOOL(CALLBACK* DLGPROC)(HWND, UINT, WPARAM, LPARAM);
typedef void(CALLBACK* TIMERPROC)(HWND, UINT, UINT, DWORD);

// A class has to be registered before CreateWindow can refer to it by lpszClassName.
struct WNDCLASS {
    UINT style;
    WNDPROC lpfnWndProc;
    int cbClsExtra;
    int cbWndExtra;
    HINSTANCE hInstance;
    HICON hIcon;
    HCURSOR hCursor;
    // The 1 is added because COLOR_SCROLLBAR is 0 and would otherwise look like a null brush.
    // COLOR_WINDOW, for example, is passed as 6.
    HBRUSH hbrBackground;   // a brush, or (HBRUSH)(COLOR_xxx + 1)
    LPCSTR lpszMenuName;
    LPCSTR lpszClassName;
};

struct PAINTSTRUCT {
    HDC hdc;
    BOOL fErase;
    RECT rcPaint;
};

#define LF_FACESIZE 32
// Every font is drawn in the one cell font; of its looks only lfUnderline
// is honoured.
struct LOGFONT {
    int lfHeight, lfWidth, lfEscapement, lfOrientation, lfWeight;
    BYTE lfItalic, lfUnderline, lfStrikeOut, lfCharSet, lfOutPrecision, lfClipPrecision, lfQuality,
        lfPitchAndFamily;
    char lfFaceName[LF_FACESIZE];
};

// ---------------------------------------------------------------- messages
#define WM_NULL            0x0000
#define WM_CREATE          0x0001
#define WM_DESTROY         0x0002
#define WM_MOVE            0x0003
#define WM_SIZE            0x0005
#define WM_ACTIVATE        0x0006
#define WM_SETFOCUS        0x0007
#define WM_KILLFOCUS       0x0008
#define WM_ENABLE          0x000A
#define WM_SETREDRAW       0x000B
#define WM_SETTEXT         0x000C
#define WM_GETTEXT         0x000D
#define WM_GETTEXTLENGTH   0x000E
#define WM_PAINT           0x000F
#define WM_CLOSE           0x0010
#define WM_QUERYENDSESSION 0x0011
#define WM_QUIT            0x0012
#define WM_QUERYOPEN       0x0013
#define WM_ERASEBKGND      0x0014
#define WM_ENDSESSION      0x0016
#define WM_SHOWWINDOW      0x0018
#define WM_ACTIVATEAPP     0x001C
#define WM_CANCELMODE      0x001F
#define WM_NEXTDLGCTL      0x0028
#define WM_SETFONT         0x0030
#define WM_GETFONT         0x0031
#define WM_NCCREATE        0x0081
#define WM_NCDESTROY       0x0082
#define WM_NCHITTEST       0x0084
#define WM_NCPAINT         0x0085
#define WM_NCACTIVATE      0x0086
#define WM_GETDLGCODE      0x0087
#define WM_NCMOUSEMOVE     0x00A0
#define WM_NCLBUTTONDOWN   0x00A1
#define WM_NCLBUTTONUP     0x00A2
#define WM_NCLBUTTONDBLCLK 0x00A3
#define WM_KEYDOWN         0x0100
#define WM_KEYUP           0x0101
#define WM_CHAR            0x0102
#define WM_SYSKEYDOWN      0x0104
#define WM_SYSKEYUP        0x0105
#define WM_SYSCHAR         0x0106
#define WM_INITDIALOG      0x0110
#define WM_COMMAND         0x0111
#define WM_SYSCOMMAND      0x0112
#define WM_TIMER           0x0113
#define WM_HSCROLL         0x0114
#define WM_VSCROLL         0x0115
#define WM_INITMENU        0x0116
#define WM_INITMENUPOPUP   0x0117
#define WM_MENUSELECT      0x011F
#define WM_ENTERIDLE       0x0121
#define WM_MOUSEMOVE       0x0200
#define WM_LBUTTONDOWN     0x0201
#define WM_LBUTTONUP       0x0202
#define WM_LBUTTONDBLCLK   0x0203
#define WM_RBUTTONDOWN     0x0204
#define WM_RBUTTONUP       0x0205
#define WM_RBUTTONDBLCLK   0x0206
#define WM_MBUTTONDOWN     0x0207
#define WM_MBUTTONUP       0x0208
#define WM_MOUSEWHEEL      0x020A
#define WM_PASTE           0x0302
#define WM_USER            0x0400

// WM_ACTIVATE
#define WA_INACTIVE    0
#define WA_ACTIVE      1
#define WA_CLICKACTIVE 2

// WM_SIZE wParam
#define SIZE_RESTORED  0
#define SIZE_MINIMIZED 1
#define SIZE_MAXIMIZED 2

// Mouse key flags (wParam of mouse messages)
#define MK_LBUTTON 0x0001
#define MK_RBUTTON 0x0002
#define MK_SHIFT   0x0004
#define MK_CONTROL 0x0008
#define MK_MBUTTON 0x0010

// Hit-test codes (WM_NCHITTEST)
#define HTERROR       (-2)
#define HTTRANSPARENT (-1)
#define HTNOWHERE     0
#define HTCLIENT      1
#define HTCAPTION     2
#define HTSYSMENU     3
#define HTMENU        5
#define HTHSCROLL     6
#define HTVSCROLL     7
#define HTREDUCE      8
#define HTZOOM        9
#define HTBORDER      18

// ---------------------------------------------------------------- styles
#define WS_OVERLAPPED   0x00000000L
#define WS_POPUP        0x80000000L
#define WS_CHILD        0x40000000L
#define WS_MINIMIZE     0x20000000L
#define WS_VISIBLE      0x10000000L
#define WS_DISABLED     0x08000000L
#define WS_CLIPSIBLINGS 0x04000000L
#define WS_CLIPCHILDREN 0x02000000L
#define WS_MAXIMIZE     0x01000000L
#define WS_CAPTION      0x00C00000L
#define WS_BORDER       0x00800000L
#define WS_DLGFRAME     0x00400000L
#define WS_VSCROLL      0x00200000L
#define WS_HSCROLL      0x00100000L
#define WS_SYSMENU      0x00080000L
#define WS_THICKFRAME   0x00040000L
#define WS_GROUP        0x00020000L
#define WS_TABSTOP      0x00010000L
#define WS_MINIMIZEBOX  0x00020000L
#define WS_MAXIMIZEBOX  0x00010000L
#define WS_OVERLAPPEDWINDOW \
    (WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | WS_MINIMIZEBOX | WS_MAXIMIZEBOX)
#define WS_POPUPWINDOW (WS_POPUP | WS_BORDER | WS_SYSMENU)

#define CS_VREDRAW 0x0001
#define CS_HREDRAW 0x0002
#define CS_DBLCLKS 0x0008
// This system's own: a terminal's paste reaches a window of the class whole,
// its text on the clipboard and WM_PASTE posted, instead of as WM_CHARs.
#define CS_WHOLEPASTE 0x00010000
// The wParam of such a WM_PASTE when the paste was larger than the clipboard
// takes: it was dropped, and the clipboard is as it was.
#define PASTE_TOO_LARGE 1

#define CW_USEDEFAULT ((int)0x80000000)

#define GWL_WNDPROC    (-4)
#define GWL_HINSTANCE  (-6)
#define GWL_HWNDPARENT (-8)
#define GWL_ID         (-12)
#define GWL_STYLE      (-16)
#define GWL_USERDATA   (-21)

// ShowWindow
#define SW_HIDE            0
#define SW_SHOWNORMAL      1
#define SW_SHOWMINIMIZED   2
#define SW_SHOWMAXIMIZED   3
#define SW_SHOWNOACTIVATE  4
#define SW_SHOW            5
#define SW_MINIMIZE        6
#define SW_RESTORE         9

// WM_SYSCOMMAND
#define SC_SIZE      0xF000
#define SC_MOVE      0xF010
#define SC_MINIMIZE  0xF020
#define SC_MAXIMIZE  0xF030
#define SC_CLOSE     0xF060
#define SC_MOUSEMENU 0xF090
#define SC_KEYMENU   0xF100
#define SC_RESTORE   0xF120

// ---------------------------------------------------------------- keys
#define VK_LBUTTON 0x01
#define VK_BACK    0x08
#define VK_TAB     0x09
#define VK_RETURN  0x0D
#define VK_SHIFT   0x10
#define VK_CONTROL 0x11
#define VK_MENU    0x12
#define VK_ESCAPE  0x1B
#define VK_SPACE   0x20
#define VK_PRIOR   0x21
#define VK_NEXT    0x22
#define VK_END     0x23
#define VK_HOME    0x24
#define VK_LEFT    0x25
#define VK_UP      0x26
#define VK_RIGHT   0x27
#define VK_DOWN    0x28
#define VK_INSERT  0x2D
#define VK_DELETE  0x2E
#define VK_F1      0x70
#define VK_F2      0x71
#define VK_F3      0x72
#define VK_F4      0x73
#define VK_F5      0x74
#define VK_F6      0x75
#define VK_F7      0x76
#define VK_F8      0x77
#define VK_F9      0x78
#define VK_F10     0x79
#define VK_F11     0x7A
#define VK_F12     0x7B
// Letters and digits are their upper-case ASCII codes ('A'..'Z', '0'..'9').

// Key-message lParam bit: the Alt key was down.
#define KF_ALTDOWN_LPARAM 0x20000000L

// ---------------------------------------------------------------- menus
#define MF_BYCOMMAND    0x0000
#define MF_STRING       0x0000
#define MF_ENABLED      0x0000
#define MF_GRAYED       0x0001
#define MF_DISABLED     0x0002
#define MF_BITMAP       0x0004
#define MF_CHECKED      0x0008
#define MF_POPUP        0x0010
#define MF_BYPOSITION   0x0400
#define MF_SEPARATOR    0x0800
#define MF_HELP         0x4000   // stands at the right end of the menu bar

// Accelerator flags
#define FVIRTKEY  0x01
#define FSHIFT    0x04
#define FCONTROL  0x08
#define FALT      0x10

// ---------------------------------------------------------------- scroll bars
#define SB_HORZ 0
#define SB_VERT 1
#define SB_CTL  2

#define SB_LINEUP        0
#define SB_LINELEFT      0
#define SB_LINEDOWN      1
#define SB_LINERIGHT     1
#define SB_PAGEUP        2
#define SB_PAGELEFT      2
#define SB_PAGEDOWN      3
#define SB_PAGERIGHT     3
#define SB_THUMBPOSITION 4
#define SB_THUMBTRACK    5
#define SB_TOP           6
#define SB_LEFT          6
#define SB_BOTTOM        7
#define SB_RIGHT         7
#define SB_ENDSCROLL     8

// ---------------------------------------------------------------- colours
#define COLOR_SCROLLBAR           0
#define COLOR_BACKGROUND          1
#define COLOR_ACTIVECAPTION       2
#define COLOR_INACTIVECAPTION     3
#define COLOR_MENU                4
#define COLOR_WINDOW              5
#define COLOR_WINDOWFRAME         6
#define COLOR_MENUTEXT            7
#define COLOR_WINDOWTEXT          8
#define COLOR_CAPTIONTEXT         9
#define COLOR_ACTIVEBORDER        10
#define COLOR_INACTIVEBORDER      11
#define COLOR_APPWORKSPACE        12
#define COLOR_HIGHLIGHT           13
#define COLOR_HIGHLIGHTTEXT       14
#define COLOR_BTNFACE             15
#define COLOR_BTNSHADOW           16
#define COLOR_GRAYTEXT            17
#define COLOR_BTNTEXT             18
#define COLOR_INACTIVECAPTIONTEXT 19
#define COLOR_BTNHIGHLIGHT        20

// Stock objects
#define WHITE_BRUSH       0
#define LTGRAY_BRUSH      1
#define GRAY_BRUSH        2
#define DKGRAY_BRUSH      3
#define BLACK_BRUSH       4
#define NULL_BRUSH        5
#define OEM_FIXED_FONT    10
#define ANSI_FIXED_FONT   11
#define SYSTEM_FONT       13
#define SYSTEM_FIXED_FONT 16

// GetDeviceCaps
#define NUMCOLORS 24   // the colours the device shows; -1 for more than 256

// Background modes
#define TRANSPARENT 1
#define OPAQUE      2

// DrawText formats
#define DT_LEFT       0x0000
#define DT_CENTER     0x0001
#define DT_RIGHT      0x0002
#define DT_VCENTER    0x0004
#define DT_SINGLELINE 0x0020
#define DT_WORDBREAK  0x0010
#define DT_NOCLIP     0x0100
#define DT_CALCRECT   0x0400
#define DT_NOPREFIX   0x0800

// ---------------------------------------------------------------- message boxes
#define MB_OK              0x0000
#define MB_OKCANCEL        0x0001
#define MB_YESNO           0x0004
#define MB_ICONHAND        0x0010
#define MB_ICONQUESTION    0x0020
#define MB_ICONEXCLAMATION 0x0030
#define MB_ICONASTERISK    0x0040

#define IDOK     1
#define IDCANCEL 2
#define IDYES    6
#define IDNO     7

// ---------------------------------------------------------------- help
#define HELP_CONTEXT 0x0001
#define HELP_QUIT    0x0002
#define HELP_INDEX   0x0003

// ---------------------------------------------------------------- dialogs and controls
#define DS_MODALFRAME 0x80L
#define DS_SETFONT    0x40L

#define ES_LEFT        0x0000L
#define ES_MULTILINE   0x0004L
#define ES_UPPERCASE   0x0008L
#define ES_AUTOVSCROLL 0x0040L
#define ES_AUTOHSCROLL 0x0080L
#define ES_OEMCONVERT  0x0400L

#define BS_PUSHBUTTON      0x00L
#define BS_DEFPUSHBUTTON   0x01L
#define BS_CHECKBOX        0x02L
#define BS_AUTOCHECKBOX    0x03L
#define BS_RADIOBUTTON     0x04L
#define BS_GROUPBOX        0x07L
#define BS_AUTORADIOBUTTON 0x09L

#define SS_LEFT     0x00L
#define SS_CENTER   0x01L
#define SS_RIGHT    0x02L
#define SS_NOPREFIX 0x80L

#define LBS_NOTIFY          0x0001L
#define LBS_SORT            0x0002L
#define LBS_HASSTRINGS      0x0040L
#define LBS_DISABLENOSCROLL 0x1000L

#define CBS_DROPDOWNLIST     0x0003L
#define CBS_SORT             0x0100L
#define CBS_HASSTRINGS       0x0200L
#define CBS_DISABLENOSCROLL  0x0800L

// Edit messages and notifications
#define EM_GETSEL    0x00B0
#define EM_SETSEL    0x00B1
#define EM_LIMITTEXT 0x00C5
#define EN_SETFOCUS  0x0100
#define EN_KILLFOCUS 0x0200
#define EN_CHANGE    0x0300
#define EN_UPDATE    0x0400

// Button messages and notifications
#define BM_GETCHECK 0x00F0
#define BM_SETCHECK 0x00F1
#define BM_GETSTATE 0x00F2
#define BM_SETSTATE 0x00F3
#define BM_SETSTYLE 0x00F4
#define BM_CLICK    0x00F5
#define BST_UNCHECKED 0
#define BST_CHECKED   1
#define BN_CLICKED       0
#define BN_DOUBLECLICKED 5

// List box messages and notifications
#define LB_ADDSTRING    0x0180
#define LB_RESETCONTENT 0x0184
#define LB_SETCURSEL    0x0186
#define LB_GETCURSEL    0x0188
#define LB_GETTEXT      0x0189
#define LB_GETTEXTLEN   0x018A
#define LB_GETCOUNT     0x018B
#define LB_SELECTSTRING 0x018C
#define LB_GETTOPINDEX  0x018E
#define LB_FINDSTRING   0x018F
#define LB_ERR          (-1)
#define LBN_SELCHANGE 1
#define LBN_DBLCLK    2
#define LBN_SETFOCUS  4
#define LBN_KILLFOCUS 5

// Combo box messages and notifications
#define CB_ADDSTRING      0x0143
#define CB_DIR            0x0145
#define CB_GETCOUNT       0x0146
#define CB_GETCURSEL      0x0147
#define CB_GETLBTEXT      0x0148
#define CB_GETLBTEXTLEN   0x0149
#define CB_RESETCONTENT   0x014B
#define CB_SELECTSTRING   0x014D
#define CB_SETCURSEL      0x014E
#define CB_SHOWDROPDOWN   0x014F
#define CB_GETDROPPEDSTATE 0x0157
#define CB_ERR            (-1)
#define CBN_SELCHANGE  1
#define CBN_DBLCLK     2
#define CBN_SETFOCUS   3
#define CBN_KILLFOCUS  4
#define CBN_DROPDOWN   7
#define CBN_CLOSEUP    8

// Directory listing attributes (CB_DIR, LB_DIR)
#define DDL_READWRITE 0x0000
#define DDL_READONLY  0x0001
#define DDL_HIDDEN    0x0002
#define DDL_SYSTEM    0x0004
#define DDL_DIRECTORY 0x0010
#define DDL_ARCHIVE   0x0020
#define DDL_DRIVES    0x4000
#define DDL_EXCLUSIVE 0x8000

// WM_GETDLGCODE results
#define DLGC_WANTARROWS      0x0001
#define DLGC_WANTTAB         0x0002
#define DLGC_WANTALLKEYS     0x0004
#define DLGC_HASSETSEL       0x0008
#define DLGC_DEFPUSHBUTTON   0x0010
#define DLGC_UNDEFPUSHBUTTON 0x0020
#define DLGC_RADIOBUTTON     0x0040
#define DLGC_WANTCHARS       0x0080
#define DLGC_STATIC          0x0100
#define DLGC_BUTTON          0x2000

#define DM_GETDEFID (WM_USER + 0)
#define DM_SETDEFID (WM_USER + 1)
#define DC_HASDEFID 0x534B

// Kernel
#define GMEM_FIXED    0x0000
#define GMEM_MOVEABLE 0x0002
#define GMEM_ZEROINIT 0x0040
#define SEM_FAILCRITICALERRORS 0x0001

// PeekMessage
#define PM_NOREMOVE 0x0000
#define PM_REMOVE   0x0001

// ---------------------------------------------------------------- USER
BOOL RegisterClass(const WNDCLASS* wc);   // TRUE on success (Win16 returns an atom)
// In the Windows interface, menu carries the control id when the window is a child, and param is
// passed on to the window procedure with WM_CREATE.
HWND CreateWindow(LPCSTR className, LPCSTR windowName, DWORD style, int x, int y, int width,
                  int height, HWND parent, HMENU menu, HINSTANCE instance, LPVOID param);
BOOL DestroyWindow(HWND hwnd);
BOOL ShowWindow(HWND hwnd, int cmdShow);
void UpdateWindow(HWND hwnd);
BOOL IsWindow(HWND hwnd);
BOOL IsWindowVisible(HWND hwnd);
BOOL IsWindowEnabled(HWND hwnd);
BOOL EnableWindow(HWND hwnd, BOOL enable);
BOOL IsIconic(HWND hwnd);
BOOL MoveWindow(HWND hwnd, int x, int y, int width, int height, BOOL repaint);
void GetClientRect(HWND hwnd, RECT* rect);
void GetWindowRect(HWND hwnd, RECT* rect);      // screen pixels
void ClientToScreen(HWND hwnd, POINT* pt);
void ScreenToClient(HWND hwnd, POINT* pt);
HWND GetParent(HWND hwnd);
HWND GetWindow(HWND hwnd, UINT cmd);
#define GW_HWNDNEXT 2
#define GW_HWNDPREV 3
#define GW_OWNER    4
#define GW_CHILD    5
HWND GetDlgItem(HWND dialog, int id);
int GetDlgCtrlID(HWND hwnd);
// By the Windows convention maxCount includes the terminating NUL while GetWindowTextLength leaves
// it out, so a buffer for the whole text needs that length plus 1.
int GetWindowText(HWND hwnd, LPSTR buffer, int maxCount);
int GetWindowTextLength(HWND hwnd);
BOOL SetWindowText(HWND hwnd, LPCSTR text);
LONG_PTR GetWindowLong(HWND hwnd, int index);
LONG_PTR SetWindowLong(HWND hwnd, int index, LONG_PTR value);
BOOL GetClassName(HWND hwnd, LPSTR buffer, int maxCount);
LRESULT DefWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

BOOL GetMessage(MSG* msg, HWND hwnd, UINT filterMin, UINT filterMax);
BOOL PeekMessage(MSG* msg, HWND hwnd, UINT filterMin, UINT filterMax, UINT removeFlags);
// Turns key-down messages into character messages, so a loop calls it before DispatchMessage.
// TranslateAccelerator and IsDialogMessage come earlier still, and a message they report as
// handled must not be passed on.
BOOL TranslateMessage(const MSG* msg);
LRESULT DispatchMessage(const MSG* msg);
// Returns before the message is handled, so a pointer in it must stay valid until then.
// SendMessage waits for the result, which makes a local buffer usable.
BOOL PostMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT SendMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
void PostQuitMessage(int exitCode);
// Milliseconds in 32 bits, which wrap after about 49.7 days. Subtract two readings as DWORDs
// rather than comparing them: from 0xFFFFFFF0 to 0x00000010 is 0x20, or 32 ms.
DWORD GetTickCount();

void InvalidateRect(HWND hwnd, const RECT* rect, BOOL erase);
void ValidateRect(HWND hwnd, const RECT* rect);
// Moves the client area's cells in rect (the whole client area when null),
// clipped to clip, by dx and dy pixels, and adds the cells it uncovers to
// the update region, to be erased.
void ScrollWindow(HWND hwnd, int dx, int dy, const RECT* rect, const RECT* clip);
HDC BeginPaint(HWND hwnd, PAINTSTRUCT* ps);
void EndPaint(HWND hwnd, const PAINTSTRUCT* ps);
HDC GetDC(HWND hwnd);
int ReleaseDC(HWND hwnd, HDC hdc);

HWND SetFocus(HWND hwnd);
HWND GetFocus();
HWND GetActiveWindow();
HWND SetActiveWindow(HWND hwnd);
HWND SetCapture(HWND hwnd);
void ReleaseCapture();
HWND GetCapture();
// The state of VK_SHIFT, VK_CONTROL or VK_MENU as of the key message being
// handled (high bit set while down).  The dialog keyboard (Shift+Tab) and
// the edit control (Shift+arrows) need it; implemented by the window manager.
short GetKeyState(int virtKey);
// SM_CXSCREEN / SM_CYSCREEN: the screen (the terminal) in pixels.  Message
// boxes centre themselves with it, also before any window exists.
#define SM_CXSCREEN 0
#define SM_CYSCREEN 1
int GetSystemMetrics(int index);

HMENU GetMenu(HWND hwnd);
HMENU LoadMenu(HINSTANCE instance, LPCSTR name);
BOOL ModifyMenu(HMENU menu, UINT position, UINT flags, UINT newId, LPCSTR newItem);
// MF_BITMAP items pass the bitmap handle through newItem, as in Windows.
inline BOOL ModifyMenu(HMENU menu, UINT position, UINT flags, UINT newId, HBITMAP bitmap) {
    return ModifyMenu(menu, position, flags, newId, reinterpret_cast<LPCSTR>(bitmap));
}
BOOL EnableMenuItem(HMENU menu, UINT id, UINT flags);   // returns the previous state
UINT GetMenuState(HMENU menu, UINT id, UINT flags);     // MF_ flags, or (UINT)-1
void DrawMenuBar(HWND hwnd);
UINT GetMenuItemID(HMENU menu, int position);   // (UINT)-1 for a pop-up item or none
// The item at a position of the window's menu bar, in screen pixels; FALSE
// when the bar, too narrow, does not show it.
BOOL GetMenuItemRect(HWND hwnd, HMENU menu, UINT position, RECT* rect);

HACCEL LoadAccelerators(HINSTANCE instance, LPCSTR name);
int TranslateAccelerator(HWND hwnd, HACCEL accel, MSG* msg);

int SetScrollPos(HWND hwnd, int bar, int pos, BOOL redraw);
int GetScrollPos(HWND hwnd, int bar);
void SetScrollRange(HWND hwnd, int bar, int minPos, int maxPos, BOOL redraw);
void GetScrollRange(HWND hwnd, int bar, int* minPos, int* maxPos);

UINT SetTimer(HWND hwnd, UINT id, UINT elapseMs, TIMERPROC proc);
BOOL KillTimer(HWND hwnd, UINT id);

void CreateCaret(HWND hwnd, HBITMAP bitmap, int width, int height);
void DestroyCaret();
void ShowCaret(HWND hwnd);
void HideCaret(HWND hwnd);
// Takes no window because there is a single caret, shared between windows. A window therefore
// creates it on WM_SETFOCUS and destroys it on WM_KILLFOCUS.
void SetCaretPos(int x, int y);
void GetCaretPos(POINT* pt);

int MessageBox(HWND owner, LPCSTR text, LPCSTR caption, UINT type);
// While on, the message boxes and dialogs raised interrupt the user's typing:
// each key that goes on with a run of keys begun before the box was drawn
// (less than 400 ms after the key before it) is dropped, and the first key
// after a pause is taken.  Returns the previous setting.
BOOL SetModalInterruptsTyping(BOOL on);
BOOL WinHelp(HWND hwnd, LPCSTR helpFile, UINT command, DWORD data);

DWORD GetSysColor(int index);
HICON LoadIcon(HINSTANCE instance, LPCSTR name);
HBITMAP LoadBitmap(HINSTANCE instance, LPCSTR name);

// Dialogs
int DialogBox(HINSTANCE instance, LPCSTR templateName, HWND owner, DLGPROC proc);
BOOL EndDialog(HWND dialog, int result);
DLGPROC MakeProcInstance(DLGPROC proc, HINSTANCE instance);
void FreeProcInstance(DLGPROC proc);
BOOL IsDialogMessage(HWND dialog, MSG* msg);
LRESULT DefDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT SendDlgItemMessage(HWND dialog, int id, UINT message, WPARAM wParam, LPARAM lParam);
BOOL SetDlgItemText(HWND dialog, int id, LPCSTR text);
int GetDlgItemText(HWND dialog, int id, LPSTR buffer, int maxCount);
BOOL CheckDlgButton(HWND dialog, int id, UINT check);
UINT IsDlgButtonChecked(HWND dialog, int id);
BOOL CheckRadioButton(HWND dialog, int firstId, int lastId, int checkId);
HWND GetNextDlgTabItem(HWND dialog, HWND control, BOOL previous);

// ---------------------------------------------------------------- clipboard
// One format, text: NUL-terminated 8-bit text in a global memory block.
// SetClipboardData takes the block over (the caller must not free it) and
// also puts the text on the terminal's own clipboard where it has one.
#define CF_TEXT 1
BOOL OpenClipboard(HWND owner);
BOOL CloseClipboard();
BOOL EmptyClipboard();                               // the clipboard must be open
HGLOBAL SetClipboardData(UINT format, HGLOBAL data);  // null on failure
HGLOBAL GetClipboardData(UINT format);                // owned by the clipboard
BOOL IsClipboardFormatAvailable(UINT format);

// ---------------------------------------------------------------- GDI
HGDIOBJ GetStockObject(int index);
HGDIOBJ SelectObject(HDC hdc, HGDIOBJ object);
BOOL DeleteObject(HGDIOBJ object);
HBRUSH CreateSolidBrush(COLORREF color);
HFONT CreateFontIndirect(const LOGFONT* font);
int GetDeviceCaps(HDC hdc, int index);
DWORD GetTextExtent(HDC hdc, LPCSTR text, int count);   // LOWORD width, HIWORD height
BOOL TextOut(HDC hdc, int x, int y, LPCSTR text, int count);
int DrawText(HDC hdc, LPCSTR text, int count, RECT* rect, UINT format);
COLORREF SetTextColor(HDC hdc, COLORREF color);
COLORREF SetBkColor(HDC hdc, COLORREF color);
int SetBkMode(HDC hdc, int mode);
int FillRect(HDC hdc, const RECT* rect, HBRUSH brush);

// ---------------------------------------------------------------- KERNEL
DWORD GetVersion();   // low byte major, next byte minor
HGLOBAL GlobalAlloc(UINT flags, DWORD bytes);
void* GlobalLock(HGLOBAL memory);
BOOL GlobalUnlock(HGLOBAL memory);
HGLOBAL GlobalFree(HGLOBAL memory);   // null on success
DWORD GlobalSize(HGLOBAL memory);     // the bytes allocated; 0 for no block
UINT SetErrorMode(UINT mode);         // returns the previous mode
// A procedure the system calls when a signal is about to end the process
// (a hang-up, a kill, a crash), after the terminal is put back.  It runs
// in a signal handler: it may only write out what is ready.  Null: none.
typedef void (*FATALEXITPROC)(void);
void SetFatalExitHook(FATALEXITPROC hook);

// The program's entry, called by the system's start-up with the DOS form of
// the command line (the arguments after the program's name).
int WinMain(HINSTANCE instance, HINSTANCE previous, LPSTR commandLine, int cmdShow);
