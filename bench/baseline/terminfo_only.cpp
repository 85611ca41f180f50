// The baseline program itself: linked like Quillon (statically, with the
// C++ runtime and libtinfo), it reads the terminal's description, enters
// the alternate screen, writes one row and waits.  bench_baseline_rss runs it.
#include <clocale>
#include <cstdio>
#include <string>

#include <unistd.h>

#include <term.h>

int main() {
    std::setlocale(LC_ALL, "");
    int error = 0;
    if (setupterm(nullptr, 1, &error) != 0) return 1;
    std::string out = tigetstr("smcup") ? tigetstr("smcup") : "";
    out += tiparm(tigetstr("cup"), 34, 0);
    out += "00000230  ready";
    (void)!write(1, out.data(), out.size());
    sleep(3);
    return 0;
}
