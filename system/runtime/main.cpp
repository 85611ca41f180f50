// The process's entry: the terminal driver under the window system.
#include "display/terminal_driver.h"
#include "runtime/startup.h"

int main(int argc, char** argv) {
    qsys::display::TerminalDriver driver;
    if (!driver.ok()) return 1;   // the driver has said why on stderr
    int code = qsys::RunProgram(driver, argc, argv);
    driver.shutdown();
    return code;
}
