// Turns the bytes a terminal sends into input events.  A pure function of the
// bytes and the times they arrived: keys (UTF-8, control keys, cursor and
// function keys with their modifiers; an Esc before any of them is Alt),
// Alt+key versus a lone Esc by a short delay, SGR mouse reports, focus reports and bracketed paste (its
// characters, then a PasteEnd); and the
// terminal's answers to mode queries (DECRPM), which are not input but are
// kept apart for the driver.  Anything it does not understand is dropped
// whole, never passed on as typed text.
#pragma once

#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <string_view>

#include "display.h"

namespace qsys::display {

class InputDecoder {
public:
    static constexpr int kDefaultEscDelayMs = 25;
    // A paste ends at its end marker, or once no byte has arrived for
    // kPasteIdleMs.  One of more bytes than kMaxPasteBytes (what the
    // clipboard takes) is dropped from there on, to its end, which says so.
    static constexpr size_t kMaxPasteBytes = size_t{16} << 20;
    static constexpr uint64_t kPasteIdleMs = 1000;
    // A control sequence longer than this is dropped, up to its final byte.
    static constexpr size_t kMaxSequenceBytes = 256;

    explicit InputDecoder(int escDelayMs = kDefaultEscDelayMs);
    // The delay from the ESCDELAY environment variable, else the default.
    static int escDelayFromEnvironment();

    // Bytes read at nowMs.  A lone Esc (or Esc [, Esc O) still pending after
    // the delay is resolved first, as the Esc key; a longer unfinished
    // sequence is completed by them, however late they are read.
    void feed(std::string_view bytes, uint64_t nowMs);
    // Resolves a pending incomplete sequence whose delay is over, and ends a
    // paste that has gone quiet.
    void advance(uint64_t nowMs);
    // When advance has something to do next, if anything is pending.
    std::optional<uint64_t> deadline() const;
    bool next(InputEvent& event);

    // A DECRPM answer, CSI ? mode ; state $ y: state 0 the mode is not
    // known, 1 set, 2 reset, 3 and 4 set or reset for good.
    struct ModeReport {
        int mode = 0;
        int state = 0;
    };
    bool nextModeReport(ModeReport& report);

private:
    enum class Parse { Done, NeedMore };
    void parse();
    Parse parseOne();
    Parse parseEscape();
    Parse parseEscPrefix();
    Parse parseCsi();
    Parse parseSs3();
    Parse parsePasted();
    void interpretCsi(std::string_view body, char final);
    void interpretMouse(std::string_view params, char final);
    void resolvePending();
    void endQuietPaste(uint64_t nowMs);
    void endPaste();   // ends the paste with a PasteEnd event
    bool pendingIsKeyAlone() const;
    // The bytes without the first of two Escs they start with.
    static std::string_view withoutEscPrefix(std::string_view bytes);
    void emitChar(char32_t c, uint8_t mods);
    void emitKey(uint16_t vk, uint8_t mods);
    void consume(size_t n) { pos_ += n; }

    int escDelayMs_;
    std::string buffer_;
    size_t pos_ = 0;               // bytes of buffer_ already decoded
    uint64_t pendingSince_ = 0;    // arrival of the incomplete bytes at pos_
    bool discarding_ = false;      // inside an over-long sequence, up to its final byte
    bool inPaste_ = false;
    size_t pasteBytes_ = 0;
    bool pasteDropped_ = false;    // the paste went past kMaxPasteBytes
    bool afterPastedCr_ = false;   // the paste's last character was a CR
    uint64_t lastByteMs_ = 0;      // arrival of the latest bytes
    std::deque<InputEvent> events_;
    std::deque<ModeReport> modeReports_;
};

}  // namespace qsys::display
