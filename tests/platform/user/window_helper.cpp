// A program with one top-level window, for the tests of windows shared
// between processes: "zvwinhelper <title> <new title>". WM_USER + 2 retitles
// the window and answers 40 + wParam; WM_USER + 1 closes it and ends the
// program with 0. It ends with 3 when nobody closes it within 30 s.
#include <string>

#include "win/time.h"
#include "win/user.h"
#include "zvplat/machine.h"

namespace {

std::u16string g_newTitle;

LRESULT HelperProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    switch (msg) {
    case WM_USER + 1: DestroyWindow(hwnd); return 0;
    case WM_USER + 2: SetWindowTextW(hwnd, g_newTitle.c_str()); return 40 + (LRESULT)wParam;
    case WM_DESTROY: PostQuitMessage(0); return 0;
    }
    return DefWindowProcW(hwnd, msg, wParam, lParam);
}

} // namespace

int main(int argc, char **argv)
{
    if (argc != 3)
        return 2;
    g_newTitle = zvplat::Utf8ToUtf16(argv[2]);
    WNDCLASSW wc = {};
    wc.lpfnWndProc = HelperProc;
    wc.lpszClassName = u"ZVWinHelper";
    if (RegisterClassW(&wc) == 0)
        return 2;
    std::u16string title = zvplat::Utf8ToUtf16(argv[1]);
    if (CreateWindowExW(0, u"ZVWinHelper", title.c_str(), 0, 0, 0, 100, 100, NULL, NULL, NULL,
                        NULL) == NULL)
        return 2;
    for (DWORD start = GetTickCount(); GetTickCount() - start < 30000;) {
        MSG msg;
        while (PeekMessageW(&msg, NULL, 0, 0, PM_REMOVE)) {
            if (msg.message == WM_QUIT)
                return 0;
            DispatchMessageW(&msg);
        }
        Sleep(5);
    }
    return 3;
}
