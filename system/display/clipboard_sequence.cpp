/*
 * Encodes the text as base64 in an OSC 52 string ended by BEL, then wraps it for the given
 * multiplexer.
 */
#include "display/clipboard_sequence.h"

#include <cstdlib>
#include <cstring>

#include "display/base64.h"

namespace qsys::display {

namespace {

// screen drops a DCS string longer than this; the sequence goes in pieces.
constexpr size_t kScreenPiece = 768;

bool StartsWith(const char* value, const char* prefix) {
    return value && strncmp(value, prefix, strlen(prefix)) == 0;
}

}  // namespace

Multiplexer MultiplexerFromEnvironment() {
    const char* term = getenv("TERM");
    // Tested before screen, because tmux often sets TERM to a screen name too.
    if (getenv("TMUX") || StartsWith(term, "tmux")) return Multiplexer::Tmux;
    if (getenv("STY") || StartsWith(term, "screen")) return Multiplexer::Screen;
    return Multiplexer::None;
}

std::string ClipboardSequence(const std::string& text, Multiplexer via) {
    // Rounds up to whole groups: 4 bytes give 6 / 3 * 4 = 8 characters.
    std::string encoded((text.size() + 2) / 3 * 4, '\0');
    EncodeBase64(reinterpret_cast<const uint8_t*>(text.data()), text.size(), encoded.data());
    const std::string osc = "\x1b]52;c;" + encoded + "\x07";
    switch (via) {
    case Multiplexer::None:
        return osc;
    case Multiplexer::Tmux: {
        // Inside tmux's DCS every Esc is doubled.
        std::string out = "\x1bPtmux;\x1b";
        // The prefix's last Esc doubles the one osc starts with; osc holds no other, as it ends in
        // BEL.
        out += osc;
        out += "\x1b\\";
        return out;
    }
    case Multiplexer::Screen: {
        std::string out;
        // A 1000-byte osc goes as 768 and 232 bytes, each in its own DCS.
        for (size_t at = 0; at < osc.size(); at += kScreenPiece)
            out += "\x1bP" + osc.substr(at, kScreenPiece) + "\x1b\\";
        return out;
    }
    }
    return osc;
}

}  // namespace qsys::display
