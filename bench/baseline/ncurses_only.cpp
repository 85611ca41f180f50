// The baseline program itself: linked like Quillon (statically), it starts
// ncurses, draws one row and waits.  bench_ncurses_baseline runs it.
#include <clocale>
#include <string>
#include <vector>

#include <curses.h>
#include <unistd.h>

int main() {
    std::setlocale(LC_ALL, "");
    initscr();
    raw();
    noecho();
    start_color();
    std::vector<std::string> rows(40, std::string(100, ' '));
    mvaddstr(34, 0, "00000230  ready");
    refresh();
    sleep(3);
    endwin();
    return 0;
}
