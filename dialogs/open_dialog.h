// The open-file dialog.
#pragma once

#include "state/editor_state.h"

// Both fill functions list the process's current directory, so change it before calling them.
void OpenCommand(HWND window);   // 100
BOOL CALLBACK OpenDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
void FillDirectoryList(HWND dialog);
void FillFileList(HWND dialog);
