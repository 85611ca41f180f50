// The program's entry from the system's start-up.
#include "app/application.h"

int WinMain(HINSTANCE instance, HINSTANCE previous, LPSTR commandLine, int cmdShow) {
    return RunApplication(instance, previous, commandLine, cmdShow);
}
