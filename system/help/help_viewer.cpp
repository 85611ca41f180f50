// The help viewer window.  Row 0 of its client area is a bar of three
// buttons (Index, Back, Close); below it the current topic, laid out to the
// window's width, scrolls under the vertical scroll bar.  Keys: arrows,
// Page Up/Down, Home/End scroll; Tab/Shift+Tab select a link, Enter follows
// it; Backspace goes back; I shows the index; Esc closes.  The mouse wheel
// scrolls and a click follows a link or presses a button.
#include "help/help_viewer.h"

#include <algorithm>
#include <string>
#include <vector>

#include "help/help_document.h"
#include "help/help_layout.h"
#include "help/help_locate.h"
#include "gdi/gdi_internal.h"
#include "user/window_internal.h"
#include "runtime/startup.h"

namespace qsys::help {
namespace {

constexpr char kClassName[] = "QuillonHelpViewer";
constexpr char kCaption[] = "Quillon Help";
// Links are the scheme's dark green (5.1:1 on white), underlined.  Below
// 256 colours the terminal's own green is often far lighter (2.2:1), so
// links are drawn in the text colour and marked by the underline alone.
constexpr COLORREF kLinkColor = RGB(0, 128, 0);

COLORREF LinkColor() {
    return qsys::user::DisplayColorDepth() >= qsys::display::ColorDepth::Palette256 ? kLinkColor
                                                                                    : GetSysColor(COLOR_WINDOWTEXT);
}
constexpr size_t kMaxHistory = 100;
constexpr int kWheelLines = 3;

struct Button {
    int column;
    const char* label;
};
// The buttons of the top row, each drawn as " label ".
constexpr Button kIndexButton = {1, "Index"};
constexpr Button kBackButton = {9, "Back"};
constexpr Button kCloseButton = {16, "Close"};

struct Place {
    int topic;
    int top;
    int selected;
};

struct Viewer {
    HWND hwnd = nullptr;
    HelpDocument document;
    int topic = 0;
    int top = 0;          // first layout line shown
    int selected = -1;    // the selected link's number, or -1
    std::vector<Place> history;
    TopicLayout layout;
    int screenWidth = 0;  // the screen size the window was placed for (pixels)
    int screenHeight = 0;
};

Viewer& State() {
    static Viewer viewer;
    return viewer;
}

// ------------------------------------------------------------ the document

Topic TextTopic(std::string title, std::vector<std::string> paragraphs) {
    Topic topic{"index", std::move(title), {}};
    for (std::string& text : paragraphs) {
        topic.blocks.push_back({BlockKind::Paragraph, true, {{std::move(text), -1}}});
    }
    return topic;
}

void LoadDocument(const char* helpFile) {
    const std::string name = SanitizeText(helpFile);
    const std::vector<std::string> directories = HelpSearchDirectories(ProgramDirectory());
    const std::string path = LocateHelpFile(helpFile, directories);
    std::optional<std::string> text;
    if (!path.empty()) text = ReadHelpFile(path);
    HelpDocument& document = State().document;
    if (text) document = ParseHelpText(*text);
    if (!text) {
        std::vector<std::string> paragraphs = {"Help file not found: " + name};
        for (const std::string& directory : directories) {
            paragraphs.push_back("Looked for in " + SanitizeText(directory));
        }
        document = {};
        document.topics.push_back(TextTopic(kCaption, std::move(paragraphs)));
    } else if (document.topics.empty()) {
        document.topics.push_back(TextTopic(kCaption, {"The help file " + name + " holds no topics."}));
        document.indexTopic = 0;
    }
}

// ------------------------------------------------------------ geometry

struct Metrics {
    int charWidth = 8;
    int charHeight = 16;
    int columns = 1;    // client columns
    int textRows = 1;   // rows below the button bar
    int margin = 1;     // blank columns left of the text
    int textWidth = 1;  // columns the text is wrapped to
};

Metrics Measure(HWND hwnd) {
    Metrics m;
    if (HDC hdc = GetDC(hwnd)) {
        SelectObject(hdc, GetStockObject(SYSTEM_FIXED_FONT));
        const DWORD extent = GetTextExtent(hdc, "M", 1);
        if (LOWORD(extent) > 0) m.charWidth = LOWORD(extent);
        if (HIWORD(extent) > 0) m.charHeight = HIWORD(extent);
        ReleaseDC(hwnd, hdc);
    }
    RECT client;
    GetClientRect(hwnd, &client);
    m.columns = std::max(1, client.right / m.charWidth);
    m.textRows = std::max(1, client.bottom / m.charHeight - 1);
    // The width does not depend on whether the scroll bar shows, so that
    // showing or hiding it never changes the layout.
    int minBar, maxBar;
    GetScrollRange(hwnd, SB_VERT, &minBar, &maxBar);
    const int usable = m.columns - (minBar == maxBar ? 1 : 0);
    m.margin = usable >= 4 ? 1 : 0;
    m.textWidth = std::max(1, usable - 2 * m.margin);
    return m;
}

int MaxTop(const Metrics& m) {
    return std::max(0, static_cast<int>(State().layout.lines.size()) - m.textRows);
}

void UpdateScrollBar(HWND hwnd, const Metrics& m) {
    SetScrollRange(hwnd, SB_VERT, 0, MaxTop(m), FALSE);
    SetScrollPos(hwnd, SB_VERT, State().top, TRUE);
}

void Relayout(HWND hwnd) {
    Viewer& v = State();
    if (v.topic < 0 || v.topic >= static_cast<int>(v.document.topics.size())) return;
    const Metrics m = Measure(hwnd);
    v.layout = LayOutTopic(v.document.topics[v.topic], m.textWidth);
    v.top = std::clamp(v.top, 0, MaxTop(m));
    if (v.selected >= static_cast<int>(v.layout.linkTarget.size())) v.selected = -1;
    UpdateScrollBar(hwnd, m);
    InvalidateRect(hwnd, nullptr, TRUE);
}

// The window a few cells inside the screen, so that the program's window
// shows around it; on a small screen it takes the whole screen.
void PlaceWindow(HWND hwnd) {
    Viewer& v = State();
    v.screenWidth = GetSystemMetrics(SM_CXSCREEN);
    v.screenHeight = GetSystemMetrics(SM_CYSCREEN);
    const int columns = std::max(1, v.screenWidth / 8);
    const int rows = std::max(1, v.screenHeight / 16);
    const int side = columns >= 30 ? 3 : 0;
    const int above = rows >= 12 ? 2 : 0;
    const int below = rows >= 12 ? 1 : 0;
    MoveWindow(hwnd, side * 8, above * 16, (columns - 2 * side) * 8, (rows - above - below) * 16, TRUE);
}

// ------------------------------------------------------------ navigation

void SetCaption(HWND hwnd) {
    const Viewer& v = State();
    std::string caption = kCaption;
    if (v.topic != v.document.indexTopic) caption += " - " + v.document.topics[v.topic].title;
    SetWindowText(hwnd, caption.c_str());
}

void ShowTopic(HWND hwnd, int topic, int top, int selected) {
    Viewer& v = State();
    v.topic = std::clamp(topic, 0, static_cast<int>(v.document.topics.size()) - 1);
    v.top = top;
    v.selected = selected;
    SetCaption(hwnd);
    Relayout(hwnd);
}

void PushHistory() {
    Viewer& v = State();
    if (v.history.size() >= kMaxHistory) v.history.erase(v.history.begin());
    v.history.push_back({v.topic, v.top, v.selected});
}

void GoToTopic(HWND hwnd, int topic) {
    PushHistory();
    ShowTopic(hwnd, topic, 0, -1);
}

void ShowIndex(HWND hwnd) {
    const Viewer& v = State();
    if (v.topic != v.document.indexTopic || v.top != 0) GoToTopic(hwnd, v.document.indexTopic);
}

void GoBack(HWND hwnd) {
    Viewer& v = State();
    if (v.history.empty()) return;
    const Place place = v.history.back();
    v.history.pop_back();
    ShowTopic(hwnd, place.topic, place.top, place.selected);
}

void FollowLink(HWND hwnd, int link) {
    const Viewer& v = State();
    if (link >= 0 && link < static_cast<int>(v.layout.linkTarget.size())) {
        GoToTopic(hwnd, v.layout.linkTarget[link]);
    }
}

void ScrollTo(HWND hwnd, int top) {
    Viewer& v = State();
    const Metrics m = Measure(hwnd);
    top = std::clamp(top, 0, MaxTop(m));
    if (top == v.top) return;
    v.top = top;
    SetScrollPos(hwnd, SB_VERT, top, TRUE);
    InvalidateRect(hwnd, nullptr, TRUE);
}

// Tab selects the next link (Shift+Tab the previous one), starting from the
// first link in view when none is selected, and scrolls it into view.
void SelectNextLink(HWND hwnd, bool backwards) {
    Viewer& v = State();
    const int count = static_cast<int>(v.layout.linkTarget.size());
    if (count == 0) return;
    const Metrics m = Measure(hwnd);
    int link;
    if (v.selected >= 0) {
        link = (v.selected + (backwards ? count - 1 : 1)) % count;
    } else if (!backwards) {
        link = 0;
        while (link < count && v.layout.linkLine[link] < v.top) ++link;
        if (link == count) link = 0;
    } else {
        link = count - 1;
        while (link >= 0 && v.layout.linkLine[link] >= v.top + m.textRows) --link;
        if (link < 0) link = count - 1;
    }
    v.selected = link;
    const int line = v.layout.linkLine[link];
    int top = v.top;
    if (line < top) top = line;
    if (line >= top + m.textRows) top = line - m.textRows + 1;
    ScrollTo(hwnd, top);
    InvalidateRect(hwnd, nullptr, TRUE);
}

// ------------------------------------------------------------ painting

void DrawButton(HDC hdc, const Metrics& m, const Button& button, bool enabled) {
    const std::string text = std::string(" ") + button.label + " ";
    SetTextColor(hdc, GetSysColor(enabled ? COLOR_BTNTEXT : COLOR_GRAYTEXT));
    TextOut(hdc, button.column * m.charWidth, 0, text.c_str(), static_cast<int>(text.size()));
}

bool OnButton(const Button& button, int column) {
    return column >= button.column &&
           column < button.column + static_cast<int>(std::char_traits<char>::length(button.label)) + 2;
}

void Paint(HWND hwnd) {
    Viewer& v = State();
    // A terminal resize changes the screen under the window: fit it again.
    if (GetSystemMetrics(SM_CXSCREEN) != v.screenWidth ||
        GetSystemMetrics(SM_CYSCREEN) != v.screenHeight) {
        PlaceWindow(hwnd);
    }
    PAINTSTRUCT ps;
    HDC hdc = BeginPaint(hwnd, &ps);
    const Metrics m = Measure(hwnd);
    RECT client;
    GetClientRect(hwnd, &client);
    SelectObject(hdc, GetStockObject(SYSTEM_FIXED_FONT));
    SetBkMode(hdc, TRANSPARENT);

    RECT bar = {0, 0, client.right, m.charHeight};
    FillRect(hdc, &bar, reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1));
    DrawButton(hdc, m, kIndexButton, true);
    DrawButton(hdc, m, kBackButton, !v.history.empty());
    DrawButton(hdc, m, kCloseButton, true);

    RECT text = {0, m.charHeight, client.right, client.bottom};
    FillRect(hdc, &text, reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1));
    const int last = std::min(static_cast<int>(v.layout.lines.size()), v.top + m.textRows + 1);
    const COLORREF linkColor = LinkColor();
    for (int i = v.top; i < last; ++i) {
        const LayoutLine& line = v.layout.lines[i];
        const int y = (1 + i - v.top) * m.charHeight;
        for (const LinePiece& piece : line.pieces) {
            const bool selected = piece.link >= 0 && piece.link == v.selected;
            COLORREF color = GetSysColor(COLOR_WINDOWTEXT);
            if (line.style != LineStyle::Text) color = GetSysColor(COLOR_HIGHLIGHT);
            if (piece.link >= 0) color = linkColor;
            if (selected) {
                color = GetSysColor(COLOR_HIGHLIGHTTEXT);
                SetBkMode(hdc, OPAQUE);
                SetBkColor(hdc, GetSysColor(COLOR_HIGHLIGHT));
            }
            SetTextColor(hdc, color);
            qsys::gdi::SetTextAttributes(hdc, piece.link >= 0 ? qsys::display::AttrUnderline : 0);
            TextOut(hdc, (m.margin + piece.column) * m.charWidth, y, piece.text.c_str(),
                    static_cast<int>(piece.text.size()));
            if (selected) SetBkMode(hdc, TRANSPARENT);
        }
    }
    EndPaint(hwnd, &ps);
}

// ------------------------------------------------------------ input

void Click(HWND hwnd, int x, int y) {
    const Viewer& v = State();
    const Metrics m = Measure(hwnd);
    if (x < 0 || y < 0) return;
    const int column = x / m.charWidth;
    const int row = y / m.charHeight;
    if (row == 0) {
        if (OnButton(kIndexButton, column)) ShowIndex(hwnd);
        if (OnButton(kBackButton, column)) GoBack(hwnd);
        if (OnButton(kCloseButton, column)) DestroyWindow(hwnd);
        return;
    }
    const int line = v.top + row - 1;
    if (line < static_cast<int>(v.layout.lines.size())) {
        FollowLink(hwnd, LinkAt(v.layout.lines[line], column - m.margin));
    }
}

bool KeyDown(HWND hwnd, WPARAM key) {
    Viewer& v = State();
    const Metrics m = Measure(hwnd);
    const int page = std::max(1, m.textRows - 1);
    switch (key) {
        case VK_UP: ScrollTo(hwnd, v.top - 1); return true;
        case VK_DOWN: ScrollTo(hwnd, v.top + 1); return true;
        case VK_PRIOR: ScrollTo(hwnd, v.top - page); return true;
        case VK_NEXT: ScrollTo(hwnd, v.top + page); return true;
        case VK_HOME: ScrollTo(hwnd, 0); return true;
        case VK_END: ScrollTo(hwnd, MaxTop(m)); return true;
        case VK_TAB: SelectNextLink(hwnd, GetKeyState(VK_SHIFT) < 0); return true;
        case VK_RETURN: FollowLink(hwnd, v.selected); return true;
        case VK_BACK: GoBack(hwnd); return true;
        case VK_ESCAPE: DestroyWindow(hwnd); return true;
        default: return false;
    }
}

void VerticalScroll(HWND hwnd, int code, int position) {
    const Viewer& v = State();
    const Metrics m = Measure(hwnd);
    const int page = std::max(1, m.textRows - 1);
    switch (code) {
        case SB_LINEUP: ScrollTo(hwnd, v.top - 1); break;
        case SB_LINEDOWN: ScrollTo(hwnd, v.top + 1); break;
        case SB_PAGEUP: ScrollTo(hwnd, v.top - page); break;
        case SB_PAGEDOWN: ScrollTo(hwnd, v.top + page); break;
        case SB_THUMBPOSITION:
        case SB_THUMBTRACK: ScrollTo(hwnd, position); break;
        case SB_TOP: ScrollTo(hwnd, 0); break;
        case SB_BOTTOM: ScrollTo(hwnd, MaxTop(m)); break;
        default: break;
    }
}

LRESULT CALLBACK HelpWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    Viewer& v = State();
    switch (message) {
        case WM_CREATE:
            v.hwnd = hwnd;
            return 0;
        case WM_SIZE:
            Relayout(hwnd);
            return 0;
        case WM_PAINT:
            Paint(hwnd);
            return 0;
        case WM_ERASEBKGND:
            return 1;   // painting fills the whole client area
        case WM_KEYDOWN:
            if (KeyDown(hwnd, wParam & 0xFF)) return 0;
            break;
        case WM_CHAR:
            if (wParam == 'i' || wParam == 'I') ShowIndex(hwnd);
            return 0;
        case WM_LBUTTONDOWN:
            Click(hwnd, static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam)));
            return 0;
        case WM_MOUSEWHEEL: {
            const short delta = static_cast<short>(HIWORD(wParam));
            ScrollTo(hwnd, v.top + (delta > 0 ? -kWheelLines : kWheelLines));
            return 0;
        }
        case WM_VSCROLL:
            VerticalScroll(hwnd, static_cast<int>(wParam & 0xFFFF), static_cast<short>(LOWORD(lParam)));
            return 0;
        case WM_DESTROY:
            if (v.hwnd == hwnd) v = Viewer{};
            return 0;
        default:
            break;
    }
    return DefWindowProc(hwnd, message, wParam, lParam);
}

// The viewer belongs to the window that asked for help: it keeps the size it
// is given (an unowned overlapped window would fill the screen) and goes
// when that window goes.
BOOL OpenAtIndex(HWND owner, const char* helpFile) {
    LoadDocument(helpFile);
    Viewer& v = State();
    // The file is read anew: nothing may name a topic of the one read before.
    v.topic = v.document.indexTopic;
    v.top = 0;
    v.selected = -1;
    v.history.clear();
    if (v.hwnd && IsWindow(v.hwnd)) {
        if (IsIconic(v.hwnd)) ShowWindow(v.hwnd, SW_RESTORE);
        ShowTopic(v.hwnd, v.document.indexTopic, 0, -1);
    } else {
        WNDCLASS wc = {};   // no double clicks: a quick second click is a click again
        wc.lpfnWndProc = HelpWindowProc;
        wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
        wc.lpszClassName = kClassName;
        RegisterClass(&wc);   // fails harmlessly when already registered
        HWND hwnd = CreateWindow(kClassName, kCaption, WS_OVERLAPPEDWINDOW | WS_VSCROLL, 0, 0,
                                 GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN),
                                 IsWindow(owner) ? owner : nullptr, nullptr, nullptr, nullptr);
        if (!hwnd) return FALSE;
        v.hwnd = hwnd;
        PlaceWindow(hwnd);
        ShowTopic(hwnd, v.topic, 0, -1);
        ShowWindow(hwnd, SW_SHOWNORMAL);
    }
    SetActiveWindow(v.hwnd);
    SetFocus(v.hwnd);
    UpdateWindow(v.hwnd);
    return TRUE;
}

}  // namespace

HWND HelpWindow() { return State().hwnd; }

}  // namespace qsys::help

BOOL WinHelp(HWND hwnd, LPCSTR helpFile, UINT command, DWORD data) {
    using namespace qsys::help;
    switch (command) {
        case HELP_INDEX:
        case HELP_CONTEXT:
            return OpenAtIndex(hwnd, helpFile ? helpFile : "");
        case HELP_QUIT:
            if (HWND viewer = HelpWindow(); viewer && IsWindow(viewer)) DestroyWindow(viewer);
            return TRUE;
        default:
            return FALSE;
    }
}
