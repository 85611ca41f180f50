// The process's entry: the terminal driver under the window system.
#include "display/terminal_driver.h"
#include "runtime/startup.h"

int main(int argc, char** argv) {
    qsys::display::TerminalDriver driver;
    int code = qsys::RunProgram(driver, argc, argv);
    driver.shutdown();
    return code;
}
