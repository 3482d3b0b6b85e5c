/* A stand-in for the game the unattended script plays: a Windows program, run under
 * Wine, whose window stands at 0,0 with the lobby's three buttons where the script's
 * positions point. It writes every button press, mouse press, key and focus change to
 * a log file, one line each, flushed at once, so a test reads what reached it and when:
 *
 *   <unix time in ms> <what>
 *
 * where <what> is one of
 *   ready                       the window is up; its buttons' screen rectangles follow
 *   button NAME X,Y,W,H         where a button stands on the screen
 *   press NAME                  the button was clicked
 *   mouse down X,Y              a left press anywhere in the window, in screen pixels
 *   key down 0xVK / key up 0xVK a key reached the window (a virtual-key code)
 *   focus in / focus out        the window became active, or stopped being active
 *
 * Usage: game_standin.exe LOGFILE [START_X START_Y EXIT_X EXIT_Y CONFIRM_X CONFIRM_Y]
 * The positions are the buttons' centres; without them the script's defaults hold. */

#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <windows.h>

enum { kButtons = 3, kButtonWidth = 60, kButtonHeight = 30 };

static const char* const kNames[kButtons] = {"start", "exit", "confirm"};
static int centres[kButtons][2] = {{80, 700}, {700, 420}, {600, 400}};
static HWND buttons[kButtons];
static FILE* logFile;

static long long unixMs(void) {
    FILETIME now;
    GetSystemTimePreciseAsFileTime(&now);
    const long long ticks = ((long long)now.dwHighDateTime << 32) | now.dwLowDateTime;
    /* 100 ns ticks since 1601 to ms since 1970. */
    return ticks / 10000 - 11644473600000LL;
}

static void note(const char* format, ...) {
    va_list args;
    va_start(args, format);
    fprintf(logFile, "%lld ", unixMs());
    vfprintf(logFile, format, args);
    fputc('\n', logFile);
    fflush(logFile);
    va_end(args);
}

static LRESULT CALLBACK windowProc(HWND window, UINT message, WPARAM w, LPARAM l) {
    switch (message) {
    case WM_COMMAND:
        if (HIWORD(w) == BN_CLICKED)
            for (int i = 0; i < kButtons; ++i)
                if ((HWND)l == buttons[i])
                    note("press %s", kNames[i]);
        return 0;
    case WM_ACTIVATE:
        note(LOWORD(w) == WA_INACTIVE ? "focus out" : "focus in");
        break;
    case WM_DESTROY:
        PostQuitMessage(0);
        return 0;
    }
    return DefWindowProcA(window, message, w, l);
}

/* Keys and presses go to whichever child has the focus: they are seen here, in the
 * message loop, before any window handles them. */
static void noteInput(const MSG* message) {
    switch (message->message) {
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
        note("key down 0x%02X", (unsigned)message->wParam);
        break;
    case WM_KEYUP:
    case WM_SYSKEYUP:
        note("key up 0x%02X", (unsigned)message->wParam);
        break;
    case WM_LBUTTONDOWN: {
        POINT at = {(short)LOWORD(message->lParam), (short)HIWORD(message->lParam)};
        ClientToScreen(message->hwnd, &at);
        note("mouse down %ld,%ld", at.x, at.y);
        break;
    }
    }
}

int WINAPI WinMain(HINSTANCE instance, HINSTANCE previous, LPSTR commandLine, int show) {
    (void)previous;
    (void)commandLine;
    (void)show;
    if (__argc < 2 || (__argc != 2 && __argc != 2 + 2 * kButtons)) {
        fprintf(stderr, "usage: game_standin.exe LOGFILE [START_X START_Y EXIT_X EXIT_Y "
                        "CONFIRM_X CONFIRM_Y]\n");
        return 2;
    }
    logFile = fopen(__argv[1], "w");
    if (!logFile) {
        fprintf(stderr, "game_standin: cannot write %s\n", __argv[1]);
        return 1;
    }
    int width = 0, height = 0;
    for (int i = 0; i < kButtons; ++i) {
        if (__argc > 2) {
            centres[i][0] = atoi(__argv[2 + 2 * i]);
            centres[i][1] = atoi(__argv[3 + 2 * i]);
        }
        if (centres[i][0] + kButtonWidth > width)
            width = centres[i][0] + kButtonWidth;
        if (centres[i][1] + kButtonHeight > height)
            height = centres[i][1] + kButtonHeight;
    }

    WNDCLASSA windowClass = {0};
    windowClass.lpfnWndProc = windowProc;
    windowClass.hInstance = instance;
    windowClass.hCursor = LoadCursor(NULL, IDC_ARROW);
    windowClass.hbrBackground = (HBRUSH)(COLOR_WINDOW + 1);
    windowClass.lpszClassName = "TovrikGameStandIn";
    if (!RegisterClassA(&windowClass))
        return 1;
    /* No frame, so that window and screen pixels agree; an application window, so that
     * the window manager manages it as it does a game's. */
    HWND window = CreateWindowExA(WS_EX_APPWINDOW, windowClass.lpszClassName, "Game stand-in",
                                  WS_POPUP, 0, 0, width, height, NULL, NULL, instance, NULL);
    if (!window)
        return 1;
    for (int i = 0; i < kButtons; ++i)
        buttons[i] =
            CreateWindowA("BUTTON", kNames[i], WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON,
                          centres[i][0] - kButtonWidth / 2, centres[i][1] - kButtonHeight / 2,
                          kButtonWidth, kButtonHeight, window, NULL, instance, NULL);
    ShowWindow(window, SW_SHOWNORMAL);
    UpdateWindow(window);
    note("ready");
    for (int i = 0; i < kButtons; ++i) {
        RECT r;
        GetWindowRect(buttons[i], &r);
        note("button %s %ld,%ld,%ld,%ld", kNames[i], r.left, r.top, r.right - r.left,
             r.bottom - r.top);
    }

    MSG message;
    while (GetMessageA(&message, NULL, 0, 0) > 0) {
        noteInput(&message);
        TranslateMessage(&message);
        DispatchMessageA(&message);
    }
    fclose(logFile);
    return 0;
}
