// Message program stand-in: appends its command line to <root>/dispmsg.log,
// one line per start, the arguments separated by tabs. The root comes from
// the environment its starter passes on.
//
// Started by the printer interface DLL (its caller tag "ZORVA_PrinterDriver"
// second), it also shows the message as a top-level window titled with that
// tag until it is told to close (WM_USER + 1). A message of mode 0 waits for
// the user; here the user closes it after the milliseconds that
// <root>/dispmsg.user holds (300 when the file is missing; 0 never).
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "win/time.h"
#include "win/user.h"

namespace {

const char kWindowCaller[] = "ZORVA_PrinterDriver";
const UINT WM_CLOSEMESSAGE = WM_USER + 1;
const DWORD kLifeLimitMs = 120000; // an orphaned message never outlives this

LRESULT CALLBACK MessageProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    switch (msg) {
    case WM_CLOSEMESSAGE: DestroyWindow(hwnd); return 0;
    case WM_DESTROY: PostQuitMessage(0); return 0;
    }
    return DefWindowProcW(hwnd, msg, wParam, lParam);
}

DWORD UserDelay(const std::string &root)
{
    std::ifstream in(root + "/dispmsg.user");
    long ms = 300;
    if (in && !(in >> ms))
        ms = 300;
    return ms < 0 ? 0 : (DWORD)ms;
}

// Shows the window and runs its loop until it is closed.
int ShowMessage(const std::string &root, const std::string &mode)
{
    WNDCLASSW wc = {};
    wc.lpfnWndProc = MessageProc;
    wc.lpszClassName = u"ZVDispMsg";
    if (RegisterClassW(&wc) == 0)
        return 3;
    std::u16string title(kWindowCaller, kWindowCaller + sizeof kWindowCaller - 1);
    HWND hwnd = CreateWindowExW(0, u"ZVDispMsg", title.c_str(), WS_VISIBLE, 0, 0, 240, 120, NULL,
                                NULL, NULL, NULL);
    if (hwnd == NULL)
        return 3;
    DWORD userDelay = mode == "0" ? UserDelay(root) : 0;
    DWORD start = GetTickCount();
    for (;;) {
        MSG msg;
        while (PeekMessageW(&msg, NULL, 0, 0, PM_REMOVE)) {
            if (msg.message == WM_QUIT)
                return 0;
            DispatchMessageW(&msg);
        }
        DWORD elapsed = GetTickCount() - start;
        if ((userDelay != 0 && elapsed >= userDelay) || elapsed >= kLifeLimitMs)
            DestroyWindow(hwnd);
        Sleep(10);
    }
}

} // namespace

int main(int argc, char **argv)
{
    const char *root = std::getenv("ZV_PLATFORM_ROOT");
    if (root == nullptr || *root == 0)
        return 2;
    std::string line;
    for (int i = 1; i < argc; i++) {
        if (i > 1)
            line += '\t';
        line += argv[i];
    }
    line += '\n';
    std::string path = std::string(root) + "/dispmsg.log";
    FILE *f = std::fopen(path.c_str(), "a");
    bool logged = f != nullptr && std::fputs(line.c_str(), f) >= 0;
    if (f != nullptr && std::fclose(f) != 0)
        logged = false;
    if (!logged) // A message that cannot be logged (a full disk) is still shown.
        std::fputs(line.c_str(), stderr);
    if (argc >= 5 && std::string(argv[2]) == kWindowCaller) {
        int rc = ShowMessage(root, argv[4]);
        if (rc != 0)
            return rc;
    }
    return logged ? 0 : 1;
}
