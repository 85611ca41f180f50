#include "input_decoder.h"

#include <algorithm>
#include <array>
#include <cstdlib>

#include "key_chars.h"
#include "qwin.h"
#include "utf8.h"

namespace qsys::display {

namespace {

constexpr char kEsc = '\x1b';
constexpr std::string_view kPasteEnd = "\x1b[201~";
constexpr int kMaxMouseCell = 65535;
// Answers the driver has not taken yet: a terminal that sends them unasked
// does not make the list grow.
constexpr size_t kMaxModeReports = 16;

bool isC1(char32_t c) { return c >= 0x80 && c <= 0x9F; }
bool isSequenceMiddle(unsigned char b) { return b >= 0x20 && b <= 0x3F; }
bool isSequenceFinal(unsigned char b) { return b >= 0x40 && b <= 0x7E; }

// Numeric parameters separated by ';'; a missing one is -1.  Sub-parameters
// after ':' are ignored; values saturate instead of overflowing.
struct Params {
    std::array<int, 8> value{};
    int count = 0;
    bool valid = true;
};

Params parseParams(std::string_view text) {
    Params p;
    p.value.fill(-1);
    if (text.empty()) return p;
    p.count = 1;
    bool sub = false;
    for (char c : text) {
        if (c == ';') {
            if (p.count == static_cast<int>(p.value.size())) { p.valid = false; return p; }
            ++p.count;
            sub = false;
        } else if (c == ':') {
            sub = true;
        } else if (c >= '0' && c <= '9') {
            if (sub) continue;
            int& v = p.value[p.count - 1];
            v = v < 0 ? 0 : v;
            if (v < 1000000) v = v * 10 + (c - '0');
        } else {
            p.valid = false;
            return p;
        }
    }
    return p;
}

// xterm's modifier parameter: 1 + (1 shift, 2 alt, 4 ctrl, 8 meta).
uint8_t modsFromParam(int param) {
    if (param < 2) return ModNone;
    int bits = param - 1;
    uint8_t mods = ModNone;
    if (bits & 1) mods |= ModShift;
    if (bits & (2 | 8)) mods |= ModAlt;
    if (bits & 4) mods |= ModCtrl;
    return mods;
}

// The key of a cursor or function key's final byte (CSI or SS3), or 0.
uint16_t keyForFinal(char final) {
    switch (final) {
    case 'A': return VK_UP;
    case 'B': return VK_DOWN;
    case 'C': return VK_RIGHT;
    case 'D': return VK_LEFT;
    case 'H': return VK_HOME;
    case 'F': return VK_END;
    case 'P': return VK_F1;
    case 'Q': return VK_F2;
    case 'R': return VK_F3;
    case 'S': return VK_F4;
    default: return 0;
    }
}

// The key of CSI n ~, or 0.
uint16_t keyForTilde(int n) {
    switch (n) {
    case 1: case 7: return VK_HOME;
    case 2: return VK_INSERT;
    case 3: return VK_DELETE;
    case 4: case 8: return VK_END;
    case 5: return VK_PRIOR;
    case 6: return VK_NEXT;
    case 11: return VK_F1;
    case 12: return VK_F2;
    case 13: return VK_F3;
    case 14: return VK_F4;
    case 15: return VK_F5;
    case 17: return VK_F6;
    case 18: return VK_F7;
    case 19: return VK_F8;
    case 20: return VK_F9;
    case 21: return VK_F10;
    case 23: return VK_F11;
    case 24: return VK_F12;
    default: return 0;
    }
}

// rxvt and the Linux console send Shift+F3 to Shift+F10 as CSI n ~ of
// their own numbers (Shift+F1 and F2 are F11 and F12 there); 0 for others.
uint16_t shiftedKeyForTilde(int n) {
    switch (n) {
    case 25: return VK_F3;
    case 26: return VK_F4;
    case 28: return VK_F5;
    case 29: return VK_F6;
    case 31: return VK_F7;
    case 32: return VK_F8;
    case 33: return VK_F9;
    case 34: return VK_F10;
    default: return 0;
    }
}

}  // namespace

InputDecoder::InputDecoder(int escDelayMs) : escDelayMs_(escDelayMs < 0 ? 0 : escDelayMs) {}

int InputDecoder::escDelayFromEnvironment() {
    const char* text = std::getenv("ESCDELAY");
    if (!text || !*text) return kDefaultEscDelayMs;
    char* end = nullptr;
    long value = std::strtol(text, &end, 10);
    if (*end != '\0' || value < 0 || value > 10000) return kDefaultEscDelayMs;
    return static_cast<int>(value);
}

void InputDecoder::feed(std::string_view bytes, uint64_t nowMs) {
    if (bytes.empty()) {
        advance(nowMs);
        return;
    }
    endQuietPaste(nowMs);
    // Only what a key makes alone is decided by the time these bytes were
    // read: a lone Esc pressed before them is a key of its own.  A longer
    // unfinished sequence is part of one the terminal sent at once (a mouse
    // report, a cursor key, a character): bytes read after its delay, while
    // the program was busy, were waiting all along and still complete it.
    if (pendingIsKeyAlone() && nowMs >= pendingSince_ + static_cast<uint64_t>(escDelayMs_)) resolvePending();
    lastByteMs_ = nowMs;
    buffer_.append(bytes);
    parse();
    if (!buffer_.empty()) pendingSince_ = nowMs;
}

void InputDecoder::endQuietPaste(uint64_t nowMs) {
    if (inPaste_ && nowMs >= lastByteMs_ + kPasteIdleMs) {
        // The end of the paste was lost: what follows is typed again.  Bytes
        // still pending belonged to the paste.
        endPaste();
        buffer_.clear();
        pos_ = 0;
    }
}

// Esc, Esc [ and Esc O are what a key makes alone; so are they after an Esc.
bool InputDecoder::pendingIsKeyAlone() const {
    if (inPaste_) return false;
    std::string_view rest = withoutEscPrefix(buffer_);
    return rest == "\x1b" || rest == "\x1b[" || rest == "\x1bO";
}

std::string_view InputDecoder::withoutEscPrefix(std::string_view bytes) {
    if (bytes.size() >= 2 && bytes[0] == kEsc && bytes[1] == kEsc) bytes.remove_prefix(1);
    return bytes;
}

void InputDecoder::advance(uint64_t nowMs) {
    endQuietPaste(nowMs);
    if (!buffer_.empty() && nowMs >= pendingSince_ + static_cast<uint64_t>(escDelayMs_)) resolvePending();
}

std::optional<uint64_t> InputDecoder::deadline() const {
    std::optional<uint64_t> due;
    if (!buffer_.empty()) due = pendingSince_ + static_cast<uint64_t>(escDelayMs_);
    if (inPaste_) {
        uint64_t quiet = lastByteMs_ + kPasteIdleMs;
        if (!due || quiet < *due) due = quiet;
    }
    return due;
}

bool InputDecoder::next(InputEvent& event) {
    if (events_.empty()) return false;
    event = events_.front();
    events_.pop_front();
    return true;
}

bool InputDecoder::nextModeReport(ModeReport& report) {
    if (modeReports_.empty()) return false;
    report = modeReports_.front();
    modeReports_.pop_front();
    return true;
}

void InputDecoder::parse() {
    while (pos_ < buffer_.size()) {
        if (parseOne() == Parse::NeedMore) break;
    }
    buffer_.erase(0, pos_);
    pos_ = 0;
}

// The bytes left over will not be completed: decide what they were.
void InputDecoder::resolvePending() {
    std::string_view rest(buffer_);
    if (!inPaste_) {
        // An Esc before an unfinished Esc, Esc [ or Esc O is a key of its own.
        if (withoutEscPrefix(rest).size() < rest.size()) {
            emitKey(VK_ESCAPE, ModNone);
            rest.remove_prefix(1);
        }
        if (rest == "\x1b") emitKey(VK_ESCAPE, ModNone);
        else if (rest == "\x1b[" || rest == "\x1bO") emitChar(static_cast<unsigned char>(rest[1]), ModAlt);
        // Anything else is a sequence cut short or a broken character: dropped.
    }
    buffer_.clear();
    pos_ = 0;
}

void InputDecoder::emitChar(char32_t c, uint8_t mods) {
    InputEvent e = keyEventForChar(c);
    e.mods |= mods;
    events_.push_back(e);
}

void InputDecoder::emitKey(uint16_t vk, uint8_t mods) {
    InputEvent e;
    e.type = InputEvent::Type::Key;
    e.vk = vk;
    e.mods = mods;
    if (vk == VK_ESCAPE) e.ch = 0x1B;
    if (vk == VK_TAB) e.ch = U'\t';
    events_.push_back(e);
}

InputDecoder::Parse InputDecoder::parseOne() {
    unsigned char b = static_cast<unsigned char>(buffer_[pos_]);
    if (discarding_) {
        if (isSequenceMiddle(b) || isSequenceFinal(b)) {
            discarding_ = !isSequenceFinal(b);
            consume(1);
            return Parse::Done;
        }
        discarding_ = false;
    }
    if (inPaste_) return parsePasted();
    if (b == kEsc) return parseEscape();
    if (b < 0x80) {
        emitChar(b, ModNone);
        consume(1);
        return Parse::Done;
    }
    Utf8Step step = decodeUtf8(std::string_view(buffer_).substr(pos_));
    if (step.kind == Utf8Step::Kind::Incomplete) return Parse::NeedMore;
    if (step.kind == Utf8Step::Kind::Char && !isC1(step.ch)) emitChar(step.ch, ModNone);
    consume(step.length);
    return Parse::Done;
}

InputDecoder::Parse InputDecoder::parseEscape() {
    if (pos_ + 1 >= buffer_.size()) return Parse::NeedMore;
    unsigned char n = static_cast<unsigned char>(buffer_[pos_ + 1]);
    if (n == '[') return parseCsi();
    if (n == 'O') return parseSs3();
    if (n == kEsc) return parseEscPrefix();
    if (n < 0x80) {
        emitChar(n, ModAlt);
        consume(2);
        return Parse::Done;
    }
    Utf8Step step = decodeUtf8(std::string_view(buffer_).substr(pos_ + 1));
    if (step.kind == Utf8Step::Kind::Incomplete) return Parse::NeedMore;
    if (step.kind == Utf8Step::Kind::Char && !isC1(step.ch)) emitChar(step.ch, ModAlt);
    consume(1 + step.length);
    return Parse::Done;
}

// Esc before a cursor or function key's sequence means Alt, as it does
// before a letter: some terminals send Alt+F4 as Esc Esc [ 1 4 ~.  Before
// anything else the first Esc is a key of its own (Esc pressed twice).
InputDecoder::Parse InputDecoder::parseEscPrefix() {
    if (pos_ + 2 >= buffer_.size()) return Parse::NeedMore;
    const char introducer = buffer_[pos_ + 2];
    if (introducer != '[' && introducer != 'O') {
        emitKey(VK_ESCAPE, ModNone);
        consume(1);
        return Parse::Done;
    }
    const size_t start = pos_;
    const size_t eventsBefore = events_.size();
    consume(1);
    if ((introducer == '[' ? parseCsi() : parseSs3()) == Parse::NeedMore) {
        pos_ = start;
        return Parse::NeedMore;
    }
    for (size_t i = eventsBefore; i < events_.size(); ++i)
        if (events_[i].type == InputEvent::Type::Key) events_[i].mods |= ModAlt;
    return Parse::Done;
}

InputDecoder::Parse InputDecoder::parseCsi() {
    size_t start = pos_ + 2;
    for (size_t i = start; i < buffer_.size(); ++i) {
        unsigned char b = static_cast<unsigned char>(buffer_[i]);
        if (isSequenceMiddle(b)) continue;
        size_t length = i - pos_;
        if (isSequenceFinal(b)) {
            if (length + 1 <= kMaxSequenceBytes)
                interpretCsi(std::string_view(buffer_).substr(start, i - start), static_cast<char>(b));
            consume(length + 1);
        } else {
            consume(length);   // broken off by a byte that cannot be in it
        }
        return Parse::Done;
    }
    size_t length = buffer_.size() - pos_;
    if (length < kMaxSequenceBytes) return Parse::NeedMore;
    consume(length);
    discarding_ = true;
    return Parse::Done;
}

InputDecoder::Parse InputDecoder::parseSs3() {
    size_t start = pos_ + 2;
    for (size_t i = start; i < buffer_.size() && i - pos_ < kMaxSequenceBytes; ++i) {
        unsigned char b = static_cast<unsigned char>(buffer_[i]);
        if (b >= '0' && b <= '9') continue;   // some terminals put a modifier here
        if (isSequenceFinal(b)) {
            Params p = parseParams(std::string_view(buffer_).substr(start, i - start));
            uint8_t mods = modsFromParam(p.value[p.count > 0 ? p.count - 1 : 0]);
            if (b == 'M') emitChar(U'\r', mods);
            else if (uint16_t vk = keyForFinal(static_cast<char>(b))) emitKey(vk, mods);
            consume(i - pos_ + 1);
        } else {
            consume(i - pos_);
        }
        return Parse::Done;
    }
    if (buffer_.size() - pos_ < kMaxSequenceBytes) return Parse::NeedMore;
    consume(kMaxSequenceBytes);
    discarding_ = true;
    return Parse::Done;
}

void InputDecoder::interpretCsi(std::string_view body, char final) {
    if (!body.empty() && body[0] == '<') {
        interpretMouse(body.substr(1), final);
        return;
    }
    if (final == 'y' && body.size() > 2 && body[0] == '?' && body.back() == '$') {
        Params p = parseParams(body.substr(1, body.size() - 2));
        if (p.valid && p.count == 2 && p.value[0] >= 0 && p.value[1] >= 0 && modeReports_.size() < kMaxModeReports)
            modeReports_.push_back(ModeReport{p.value[0], p.value[1]});
        return;
    }
    if (!body.empty() && (body[0] == '?' || body[0] == '>' || body[0] == '=')) return;  // other replies
    Params p = parseParams(body);
    if (!p.valid) return;   // intermediates or odd bytes: not a key we know
    if (final == '~') {
        int n = p.value[0];
        if (n == 200) {
            inPaste_ = true;
            pasteBytes_ = 0;
            pasteDropped_ = false;
            return;
        }
        if (uint16_t vk = keyForTilde(n)) emitKey(vk, modsFromParam(p.value[1]));
        else if (uint16_t shifted = shiftedKeyForTilde(n)) emitKey(shifted, ModShift | modsFromParam(p.value[1]));
        return;
    }
    if (final == 'Z' && p.count <= 1) {
        emitKey(VK_TAB, ModShift);
        return;
    }
    if ((final == 'I' || final == 'O') && p.count == 0) {
        InputEvent e;
        e.type = final == 'I' ? InputEvent::Type::FocusIn : InputEvent::Type::FocusOut;
        events_.push_back(e);
        return;
    }
    // CSI 1;2R is xterm's Shift+F3, and would be a cursor position report
    // (row 1, column 2) had one been asked for: the driver never asks.
    if (uint16_t vk = keyForFinal(final)) {
        if (p.count <= 1 || p.value[0] <= 1) emitKey(vk, modsFromParam(p.value[1]));
    }
}

// SGR mouse: CSI < b ; column ; row M (press, motion) or m (release).
void InputDecoder::interpretMouse(std::string_view params, char final) {
    if (final != 'M' && final != 'm') return;
    Params p = parseParams(params);
    if (!p.valid || p.count != 3 || p.value[0] < 0 || p.value[1] < 0 || p.value[2] < 0) return;
    int code = p.value[0];
    InputEvent e;
    if (code & 4) e.mods |= ModShift;
    if (code & 8) e.mods |= ModAlt;
    if (code & 16) e.mods |= ModCtrl;
    e.x = std::clamp(p.value[1] - 1, 0, kMaxMouseCell);
    e.y = std::clamp(p.value[2] - 1, 0, kMaxMouseCell);
    int button = code & 3;
    if (code & 128) return;   // extra buttons: nothing of ours uses them
    if (code & 64) {
        if (final != 'M' || button > 1) return;   // release of a wheel, sideways wheel
        e.type = button == 0 ? InputEvent::Type::WheelUp : InputEvent::Type::WheelDown;
    } else if (code & 32) {
        e.type = InputEvent::Type::MouseMove;
        e.button = button == 3 ? -1 : button;   // -1: no button held
    } else {
        if (button == 3) return;
        e.type = final == 'M' ? InputEvent::Type::MouseDown : InputEvent::Type::MouseUp;
        e.button = button;
    }
    events_.push_back(e);
}

// Inside a bracketed paste every character is text; controls are dropped.
InputDecoder::Parse InputDecoder::parsePasted() {
    std::string_view rest = std::string_view(buffer_).substr(pos_);
    size_t used;
    if (rest[0] == kEsc) {
        size_t n = std::min(rest.size(), kPasteEnd.size());
        if (rest.substr(0, n) == kPasteEnd.substr(0, n)) {
            if (n < kPasteEnd.size()) return Parse::NeedMore;
            endPaste();
            consume(kPasteEnd.size());
            return Parse::Done;
        }
        used = 1;
    } else {
        Utf8Step step = decodeUtf8(rest);
        if (step.kind == Utf8Step::Kind::Incomplete) return Parse::NeedMore;
        used = step.length;
        pasteDropped_ = pasteDropped_ || pasteBytes_ + used > kMaxPasteBytes;
        // Tabs and line ends are text too; a CR LF is one line end.
        const bool lineEnd = step.ch == '\r' || (step.ch == '\n' && !afterPastedCr_);
        const bool text = step.ch == '\t' || lineEnd;
        afterPastedCr_ = step.ch == '\r';
        bool control = step.ch < 0x20 || step.ch == 0x7F || isC1(step.ch);
        if (step.kind == Utf8Step::Kind::Char && (!control || text) && !pasteDropped_) {
            InputEvent e;
            e.type = InputEvent::Type::Key;
            e.ch = lineEnd ? U'\n' : step.ch;
            e.pasted = true;
            events_.push_back(e);
        }
    }
    consume(used);
    pasteBytes_ += used;
    return Parse::Done;
}

void InputDecoder::endPaste() {
    inPaste_ = false;
    afterPastedCr_ = false;
    InputEvent e;
    e.type = InputEvent::Type::PasteEnd;
    e.pasteDropped = pasteDropped_;
    pasteDropped_ = false;
    events_.push_back(e);
}

}  // namespace qsys::display
