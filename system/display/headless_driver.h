// The headless driver: an in-memory screen, scripted input and a clock that
// tests control.  The program runs on its own thread and calls waitEvent;
// the test thread pushes events and waits until the program is idle, then
// reads the screen.  Every public method is safe to call from either thread.
#pragma once

#include <condition_variable>
#include <deque>
#include <mutex>
#include <string>

#include "display.h"

namespace qsys::display {

class HeadlessDriver : public Driver {
public:
    HeadlessDriver(int width = 100, int height = 40);

    // --- Driver (program thread)
    int width() const override;
    int height() const override;
    void present(const Screen& screen, const CursorState& cursor) override;
    void setTitle(const std::string& utf8) override;
    void setClipboard(const std::string& text) override;
    // Returns a queued event at once.  With none queued: a zero timeout
    // returns false; in auto-clock mode a finite timeout advances the clock
    // by that much and returns false; otherwise the program is idle and the
    // call blocks until an event is pushed or the clock passes the timeout.
    bool waitEvent(InputEvent& event, int timeoutMs) override;
    uint64_t nowMs() const override;
    void shutdown() override;
    bool closed() const override { return isShutDown(); }
    // Frames are written the moment they are presented.
    uint64_t lastFrameMs() const override;
    ColorDepth colorDepth() const override;
    uint8_t attributes() const override;

    // --- test side
    // A pushed event counts as typed after the last frame the program
    // presented (the test reads the screen, then types), and is stamped so
    // when the program takes it.  With typeAhead on, events are stamped when
    // they are pushed instead: bytes that arrived while the program was
    // busy, before whatever it shows next.
    void push(const InputEvent& event);
    // Events that must all be waiting before the program takes the first
    // (keys typed ahead of a command that runs without looking back).
    void pushAll(const std::vector<InputEvent>& events);
    void setTypeAhead(bool on);
    static InputEvent keyEvent(uint16_t vk, char32_t ch = 0, uint8_t mods = ModNone);
    void pushKey(uint16_t vk, char32_t ch = 0, uint8_t mods = ModNone);
    void pushText(const std::string& utf8);            // one Key event per character
    void pushClick(int x, int y, int button = 0);      // down and up at a cell
    void pushDoubleClick(int x, int y);
    void pushResize(int width, int height);            // also changes width()/height()
    // Blocks until the program waits for input with nothing queued (true), or
    // until realTimeoutMs of real time have passed (false).  In auto-clock
    // mode a wait with a finite timeout does not block, so a program that
    // keeps a repeating timer never becomes idle there: use the manual clock.
    // Used on the program's own thread, a wait with timeout -1 and nothing
    // queued blocks for good (there is no real-time limit): push first.
    bool waitIdle(int realTimeoutMs = 5000);
    void setAutoClock(bool on);                        // default on
    void setColorDepth(ColorDepth depth);              // default Palette256
    void setAttributes(uint8_t attributes);            // CellAttr bits; default all
    void advanceClock(uint64_t ms);
    // What the program last presented (and the title it set).
    Screen screen() const;
    std::string row(int y) const;
    CursorState cursor() const;
    std::string title() const;
    std::string clipboard() const;   // the text last put on the clipboard
    int presentCount() const;
    bool isShutDown() const;

private:
    // A field read or set under the lock, as the program's thread and the
    // test's share them.
    template <typename T>
    T locked(const T& field) const {
        std::lock_guard lock(mutex_);
        return field;
    }
    template <typename T>
    void setLocked(T& field, const T& value) {
        std::lock_guard lock(mutex_);
        field = value;
    }

    mutable std::mutex mutex_;
    std::condition_variable changed_;
    int width_, height_;
    Screen screen_;
    CursorState cursor_;
    std::string title_;
    std::string clipboard_;
    struct Pushed {
        InputEvent event;
        bool stamped;   // arrivedMs set at push time
    };
    std::deque<Pushed> queue_;
    bool typeAhead_ = false;
    uint64_t lastFrame_ = 0;
    uint64_t clock_ = 0;
    bool autoClock_ = true;
    bool idle_ = false;
    bool timedWait_ = false;    // the idle wait ends when the clock reaches deadline_
    uint64_t deadline_ = 0;
    bool shutDown_ = false;
    int presents_ = 0;
    ColorDepth depth_ = ColorDepth::Palette256;
    uint8_t attributes_ = AttrBold | AttrUnderline | AttrDim | AttrReverse;
};

}  // namespace qsys::display
