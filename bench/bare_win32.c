/* The Win32 yardstick: one window with two push buttons, straight on the system's own API.
 * Built like the programs (i686 mingw-w64, static, stripped, GUI subsystem); the programs'
 * executables are compared with its size. */
#include <windows.h>

static LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  switch (message) {
    case WM_COMMAND:
      if (LOWORD(wparam) == IDCANCEL) DestroyWindow(window);
      return 0;
    case WM_DESTROY:
      PostQuitMessage(0);
      return 0;
  }
  return DefWindowProcW(window, message, wparam, lparam);
}

int WINAPI WinMain(HINSTANCE instance, HINSTANCE previous, LPSTR commandLine, int show) {
  (void)previous;
  (void)commandLine;
  WNDCLASSW wc = {0};
  wc.lpfnWndProc = WindowProc;
  wc.hInstance = instance;
  wc.hCursor = LoadCursorW(NULL, (LPCWSTR)IDC_ARROW);
  wc.hbrBackground = (HBRUSH)(COLOR_BTNFACE + 1);
  wc.lpszClassName = L"Bare";
  RegisterClassW(&wc);
  HWND window = CreateWindowW(L"Bare", L"Form1", WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX,
                              155, 107, 306, 229, NULL, NULL, instance, NULL);
  CreateWindowW(L"BUTTON", L"\x041D\x0430\x0436\x043C\x0438 \x043C\x0435\x043D\x044F!",
                WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON, 10, 10, 80, 30, window, (HMENU)1, instance, NULL);
  CreateWindowW(L"BUTTON", L"\x0412\x044B\x0445\x043E\x0434", WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON,
                110, 160, 80, 30, window, (HMENU)IDCANCEL, instance, NULL);
  ShowWindow(window, show);
  MSG msg;
  while (GetMessageW(&msg, NULL, 0, 0) > 0) {
    if (IsDialogMessageW(window, &msg)) continue;
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
  return (int)msg.wParam;
}
