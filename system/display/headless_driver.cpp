// The headless driver: scripted input, an in-memory screen, a virtual clock.
#include "headless_driver.h"

#include <algorithm>
#include <chrono>

#include "key_chars.h"
#include "utf8.h"

namespace qsys::display {

// Lets a test on one thread feed input and time to a program running on another, and read back
// what it shows. Pushed events wait in queue_ until waitEvent takes them, and present keeps the
// latest screen and cursor for the getters. Both sides share this state under mutex_ and wake each
// other through changed_. Time is the counter clock_, moved by timed waits under the automatic
// clock or by advanceClock. A test usually pushes, calls waitIdle, then reads the screen.
HeadlessDriver::HeadlessDriver(int width, int height)
    : width_(width < 1 ? 1 : width), height_(height < 1 ? 1 : height),
      screen_(width_, height_) {}

int HeadlessDriver::width() const { return locked(width_); }

int HeadlessDriver::height() const { return locked(height_); }

void HeadlessDriver::present(const Screen& screen, const CursorState& cursor) {
    std::lock_guard lock(mutex_);
    // Counted before the comparison, so presentCount includes calls that change nothing, while
    // lastFrame_ moves only with a real change.
    ++presents_;
    if (screen == screen_ && cursor == cursor_) return;   // nothing to write: no frame
    screen_ = screen;
    cursor_ = cursor;
    lastFrame_ = clock_;
}

void HeadlessDriver::setTitle(const std::string& utf8) { setLocked(title_, utf8); }

void HeadlessDriver::setClipboard(const std::string& text) { setLocked(clipboard_, text); }

bool HeadlessDriver::waitEvent(InputEvent& event, int timeoutMs) {
    std::unique_lock lock(mutex_);
    auto takeQueued = [&] {
        if (queue_.empty()) return false;
        event = queue_.front().event;
        // An unstamped event arrives at least 1 ms after the last frame, as if sent in answer to
        // it: with clock_ and lastFrame_ both 500 it gets 501, with clock_ at 700 it gets 700.
        if (!queue_.front().stamped) event.arrivedMs = std::max(clock_, lastFrame_ + 1);
        queue_.pop_front();
        return true;
    };
    if (takeQueued()) return true;
    // The queue was tried first, so events left at shutdown are still delivered. A zero timeout
    // only polls; a negative one waits without limit.
    if (timeoutMs == 0 || shutDown_) return false;
    // The whole timeout passes at once, with no real sleep: clock_ 1000 and a timeout of 250 give
    // 1250. Negative timeouts go on to block even under the automatic clock.
    if (timeoutMs > 0 && autoClock_) {
        clock_ += static_cast<uint64_t>(timeoutMs);
        return false;
    }
    // Nothing to do until the test pushes an event or moves the clock.
    idle_ = true;
    timedWait_ = timeoutMs > 0;
    deadline_ = clock_ + static_cast<uint64_t>(timeoutMs > 0 ? timeoutMs : 0);
    changed_.notify_all();
    // The wait releases the mutex, which lets the test push or move the clock meanwhile.
    changed_.wait(lock, [&] {
        return !queue_.empty() || shutDown_ || (timedWait_ && clock_ >= deadline_) ||
               (timedWait_ && autoClock_);
    });
    // Reached when the automatic clock is switched on during a timed wait: the rest of the timeout
    // passes now. An event that came first leaves the clock alone.
    if (timedWait_ && autoClock_ && queue_.empty() && clock_ < deadline_) clock_ = deadline_;
    idle_ = false;
    timedWait_ = false;
    changed_.notify_all();
    return takeQueued();
}

ColorDepth HeadlessDriver::colorDepth() const { return locked(depth_); }

void HeadlessDriver::setColorDepth(ColorDepth depth) { setLocked(depth_, depth); }

uint8_t HeadlessDriver::attributes() const { return locked(attributes_); }

void HeadlessDriver::setAttributes(uint8_t attributes) { setLocked(attributes_, attributes); }

uint64_t HeadlessDriver::nowMs() const { return locked(clock_); }

uint64_t HeadlessDriver::lastFrameMs() const { return locked(lastFrame_); }

void HeadlessDriver::shutdown() {
    std::lock_guard lock(mutex_);
    shutDown_ = true;
    changed_.notify_all();
}

void HeadlessDriver::push(const InputEvent& event) { pushAll({event}); }

// One lock covers the batch, so waitEvent cannot take the first event before the last is queued.
void HeadlessDriver::pushAll(const std::vector<InputEvent>& events) {
    std::lock_guard lock(mutex_);
    for (const InputEvent& event : events) {
        // Type-ahead is decided at push time: a stamped event keeps the clock of its push, others
        // get their time when taken.
        Pushed pushed{event, typeAhead_};
        if (typeAhead_) pushed.event.arrivedMs = clock_;
        queue_.push_back(pushed);
    }
    // The program is about to wake: it is no longer idle, even before it runs.
    idle_ = false;
    changed_.notify_all();
}

void HeadlessDriver::setTypeAhead(bool on) { setLocked(typeAhead_, on); }

InputEvent HeadlessDriver::keyEvent(uint16_t vk, char32_t ch, uint8_t mods) {
    InputEvent e;
    e.type = InputEvent::Type::Key;
    e.vk = vk;
    e.ch = ch;
    e.mods = mods;
    return e;
}

void HeadlessDriver::pushKey(uint16_t vk, char32_t ch, uint8_t mods) { push(keyEvent(vk, ch, mods)); }

// Bytes that don't decode become U+FFFD. A sequence cut off at the end gives a single U+FFFD and
// stops the loop. Characters are pushed one by one, not as a batch.
void HeadlessDriver::pushText(const std::string& utf8) {
    std::string_view rest(utf8);
    while (!rest.empty()) {
        Utf8Step step = decodeUtf8(rest);
        if (step.kind == Utf8Step::Kind::Incomplete) {
            push(keyEventForChar(0xFFFD));
            break;
        }
        push(keyEventForChar(step.kind == Utf8Step::Kind::Char ? step.ch : 0xFFFD));
        rest.remove_prefix(step.length);
    }
}

// A click's down and up arrive together: a program that takes the press
// before the release is queued would, under the automatic clock, see the
// button held for as long as it waits, and repeat what a held button
// repeats (and a double click's second press could come too late).
static std::vector<InputEvent> ClickEvents(int x, int y, int button) {
    InputEvent down;
    down.type = InputEvent::Type::MouseDown;
    down.button = button;
    down.x = x;
    down.y = y;
    InputEvent up = down;
    up.type = InputEvent::Type::MouseUp;
    return {down, up};
}

void HeadlessDriver::pushClick(int x, int y, int button) { pushAll(ClickEvents(x, y, button)); }

void HeadlessDriver::pushDoubleClick(int x, int y) {
    const std::vector<InputEvent> click = ClickEvents(x, y, 0);
    std::vector<InputEvent> events = click;
    events.insert(events.end(), click.begin(), click.end());
    pushAll(events);
}

void HeadlessDriver::pushResize(int width, int height) {
    InputEvent e;
    e.type = InputEvent::Type::Resize;
    e.x = width < 1 ? 1 : width;
    e.y = height < 1 ? 1 : height;
    {
        // The new size is stored before the event is queued, so a program handling the resize
        // already reads it. The lock must end with this block because push takes mutex_ itself.
        std::lock_guard lock(mutex_);
        width_ = e.x;
        height_ = e.y;
    }
    push(e);
}

bool HeadlessDriver::waitIdle(int realTimeoutMs) {
    std::unique_lock lock(mutex_);
    // This timeout is real time, not clock_; the result is false if the program did not become
    // idle in time.
    return changed_.wait_for(lock, std::chrono::milliseconds(realTimeoutMs),
                             [&] { return idle_ && queue_.empty(); });
}

void HeadlessDriver::setAutoClock(bool on) {
    std::lock_guard lock(mutex_);
    autoClock_ = on;
    // A timed wait started under the manual clock ends now (see waitEvent).
    if (on && idle_ && timedWait_) idle_ = false;
    changed_.notify_all();
}

void HeadlessDriver::advanceClock(uint64_t ms) {
    std::lock_guard lock(mutex_);
    clock_ += ms;
    // Cleared here, not left to the woken thread: otherwise a waitIdle called straight afterwards
    // could see the old idle_ and return before the program has run.
    if (idle_ && timedWait_ && clock_ >= deadline_) idle_ = false;
    changed_.notify_all();
}

Screen HeadlessDriver::screen() const { return locked(screen_); }

std::string HeadlessDriver::row(int y) const {
    std::lock_guard lock(mutex_);
    return screen_.rowText(y);
}

CursorState HeadlessDriver::cursor() const { return locked(cursor_); }

std::string HeadlessDriver::title() const { return locked(title_); }

std::string HeadlessDriver::clipboard() const { return locked(clipboard_); }

int HeadlessDriver::presentCount() const { return locked(presents_); }

bool HeadlessDriver::isShutDown() const { return locked(shutDown_); }

}  // namespace qsys::display
