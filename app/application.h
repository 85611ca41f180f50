// The program's spine: start-up, the main window and its message loop.
#pragma once

#include "state/editor_state.h"

int RunApplication(HINSTANCE instance, HINSTANCE previous, LPSTR commandLine, int showCommand);
bool RegisterMainClass(HINSTANCE instance);
bool InitMainWindow(HINSTANCE instance, LPSTR commandLine, int showCommand);
LRESULT CALLBACK MainWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
