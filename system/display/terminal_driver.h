// The terminal driver: draws the screen with the frame writer (see
// frame_writer.h) through the output pump, and reads the terminal's bytes
// itself (see input_decoder.h).  It switches the terminal's modes on at
// start and off again on every way out, signals included.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

#include "display.h"

namespace qsys::display {

struct TerminalState;

class TerminalDriver : public Driver {
public:
    // Takes over the terminal on standard input and output.  When either is
    // not a terminal, or TERM names no terminal that can address the cursor,
    // ok() is false, one line goes to stderr, the screen is left untouched
    // and every call is harmless.
    TerminalDriver();
    ~TerminalDriver() override;
    TerminalDriver(const TerminalDriver&) = delete;
    TerminalDriver& operator=(const TerminalDriver&) = delete;

    bool ok() const;

    int width() const override;
    int height() const override;
    void present(const Screen& screen, const CursorState& cursor) override;
    bool presentLater() override;
    void setTitle(const std::string& utf8) override;
    void setClipboard(const std::string& text) override;
    bool waitEvent(InputEvent& event, int timeoutMs) override;
    bool waitEventUs(InputEvent& event, int64_t timeoutUs) override;
    uint64_t nowMs() const override;
    uint64_t nowUs() const override;
    uint64_t wakeLatenessUs() const override;
    uint64_t lastFrameMs() const override;
    bool framePending() const override;
    void shutdown() override;   // idempotent
    ColorDepth colorDepth() const override;
    uint8_t attributes() const override;

    // For tests and benchmarks: bytes sent to the terminal, frames flushed.
    uint64_t bytesWritten() const;
    int flushCount() const;

private:
    std::unique_ptr<TerminalState> state_;
};

}  // namespace qsys::display
