#include "display/clipboard_sequence.h"

#include <cstdlib>
#include <cstring>

namespace qsys::display {

namespace {

// screen drops a DCS string longer than this; the sequence goes in pieces.
constexpr size_t kScreenPiece = 768;

std::string Base64(const std::string& text) {
    static const char digits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    out.reserve((text.size() + 2) / 3 * 4);
    uint32_t bits = 0;
    int held = 0;
    for (unsigned char c : text) {
        bits = (bits << 8) | c;
        held += 8;
        while (held >= 6) {
            held -= 6;
            out += digits[(bits >> held) & 63];
        }
    }
    if (held > 0) out += digits[(bits << (6 - held)) & 63];
    while (out.size() % 4 != 0) out += '=';
    return out;
}

bool StartsWith(const char* value, const char* prefix) {
    return value && strncmp(value, prefix, strlen(prefix)) == 0;
}

}  // namespace

Multiplexer MultiplexerFromEnvironment() {
    const char* term = getenv("TERM");
    if (getenv("TMUX") || StartsWith(term, "tmux")) return Multiplexer::Tmux;
    if (getenv("STY") || StartsWith(term, "screen")) return Multiplexer::Screen;
    return Multiplexer::None;
}

std::string ClipboardSequence(const std::string& text, Multiplexer via) {
    const std::string osc = "\x1b]52;c;" + Base64(text) + "\x07";
    switch (via) {
    case Multiplexer::None:
        return osc;
    case Multiplexer::Tmux: {
        // Inside tmux's DCS every Esc is doubled.
        std::string out = "\x1bPtmux;\x1b";
        out += osc;
        out += "\x1b\\";
        return out;
    }
    case Multiplexer::Screen: {
        std::string out;
        for (size_t at = 0; at < osc.size(); at += kScreenPiece)
            out += "\x1bP" + osc.substr(at, kScreenPiece) + "\x1b\\";
        return out;
    }
    }
    return osc;
}

}  // namespace qsys::display
