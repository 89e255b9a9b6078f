// A command-line helper for the Library's end-to-end tests: it finds the
// player's Library window ("Lumenfold Library") and does what a person's
// clicks and keys would, through the messages they send, printing a
// one-line result for the scripts:
//   wait [MS]             library=<hex> once the window is shown, else library=0
//   rect                  rect=x,y,w,h of the window on the screen
//   items                 count=N, then item=<image> <overlay> <text> for each tile
//   tiles                 tile=x y w h <text>: each tile's picture on the screen
//   select TEXT           selects the first tile whose text begins with TEXT; selected=0|1
//   command ID            WM_COMMAND as a click on the button ID sends it; sent=0|1
//   monitor N             chooses entry N of the monitor box (0: all monitors); chosen=0|1
//   slider N POSITION     moves the Nth slider of the set's settings as a drag ends; moved=0|1
//   status                status=<the window's line>
//   clipboard TEXT        puts TEXT on the clipboard (\n for a line end); clipboard=0|1
//   close                 closes the window as its close box does; closed=0|1 once it is gone
// The list view's items live in the player's process: what a message
// carries by address is written there first.
#include <windows.h>
#include <commctrl.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

// Each run handles one command from argv[1], prints one key=value line and returns 0 on success
// and 1 on failure; with the window present, a command it cannot run with the arguments given
// returns 2. Every synchronous message goes through SendMessageTimeoutW with kAnswerMs, so a hung
// window cannot stall the probe. List-view messages that take a pointer get it through Remote: the
// struct is written into memory allocated in the window's process, that address is sent, and the
// answer is read back from there. Controls are found by dialog id, and sliders by walking the
// tuning panel's children.
static const wchar_t kLibraryClass[] = L"LumenfoldLibrary";
// Upper bound, in milliseconds, for each synchronous message and for the wait in close_library:
// 30000 is 30 seconds.
static const UINT kAnswerMs = 30000;
static const int kTilesId = 203;
static const int kMonitorId = 211;
static const int kStatusId = 218;
static const int kTuningId = 206;

static HWND find_library() {
    // Class and title must both match, and a hidden window counts as absent, so "wait" succeeds
    // only once the window is shown.
    HWND library = ::FindWindowW(kLibraryClass, L"Lumenfold Library");
    return library && ::IsWindowVisible(library) ? library : nullptr;
}

static HWND wait_for_library(DWORD milliseconds) {
    const DWORD start = ::GetTickCount();
    for (;;) {
        HWND library = find_library();
        // The unsigned DWORD subtraction stays right when GetTickCount wraps. Polling every 20 ms
        // means a limit of 100 checks at about 0, 20, ... and gives up on the first check past 100
        // ms.
        if (library || ::GetTickCount() - start > milliseconds) return library;
        ::Sleep(20);
    }
}

// Keeps the handle's low 32 bits so it fits the %X in main.
static unsigned bits(HWND window) { return static_cast<unsigned>(reinterpret_cast<uintptr_t>(window)); }

static LRESULT send(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
    // Stays 0 when the call fails or times out, so callers see a failure as a zero answer.
    DWORD_PTR result = 0;
    ::SendMessageTimeoutW(window, message, wparam, lparam, SMTO_NORMAL, kAnswerMs, &result);
    return static_cast<LRESULT>(result);
}

// Memory in the window's process, freed when it goes.
struct Remote {
    HANDLE process = nullptr;
    void* memory = nullptr;
    // If OpenProcess or VirtualAllocEx fails, memory stays null and write and read return false
    // without touching the other process.
    explicit Remote(HWND window, size_t size) {
        DWORD id = 0;
        ::GetWindowThreadProcessId(window, &id);
        process = ::OpenProcess(PROCESS_VM_OPERATION | PROCESS_VM_READ | PROCESS_VM_WRITE, FALSE, id);
        if (process) memory = ::VirtualAllocEx(process, nullptr, size, MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE);
    }
    ~Remote() {
        // Size 0 with MEM_RELEASE frees the whole region; this must come before CloseHandle, which
        // ends use of the process handle.
        if (memory) ::VirtualFreeEx(process, memory, 0, MEM_RELEASE);
        if (process) ::CloseHandle(process);
    }
    bool write(size_t at, const void* bytes, size_t size) {
        return memory && ::WriteProcessMemory(process, static_cast<char*>(memory) + at, bytes, size, nullptr);
    }
    bool read(size_t at, void* bytes, size_t size) {
        return memory && ::ReadProcessMemory(process, static_cast<char*>(memory) + at, bytes, size, nullptr);
    }
    // An address valid only inside the other process, for use as a message argument and never
    // dereferenced here.
    LPARAM at(size_t offset) const { return reinterpret_cast<LPARAM>(static_cast<char*>(memory) + offset); }
};

static HWND tiles_of(HWND library) { return ::GetDlgItem(library, kTilesId); }

// Capacity of the text buffer in UTF-16 units, terminator included.
static const size_t kTextUnits = 512;

// The item's text, image and overlay, read in the player's process.
static bool read_item(HWND list, int index, std::wstring* text, int* image, int* overlay) {
    // One block holds the LVITEMW at offset 0 with the text buffer right after it, so pszText
    // points just past the struct.
    Remote remote(list, sizeof(LVITEMW) + kTextUnits * sizeof(wchar_t));
    LVITEMW item;
    ZeroMemory(&item, sizeof item);
    item.mask = LVIF_TEXT | LVIF_IMAGE | LVIF_STATE;
    item.iItem = index;
    // With LVIF_STATE, this mask asks for the overlay bits of the state and no others.
    item.stateMask = LVIS_OVERLAYMASK;
    item.pszText = reinterpret_cast<wchar_t*>(remote.at(sizeof item));
    item.cchTextMax = kTextUnits;
    if (!remote.write(0, &item, sizeof item)) return false;
    send(list, LVM_GETITEMW, 0, remote.at(0));
    std::vector<wchar_t> units(kTextUnits, L'\0');
    if (!remote.read(0, &item, sizeof item) || !remote.read(sizeof item, units.data(), kTextUnits * sizeof(wchar_t))) {
        return false;
    }
    // Ensures termination even when the list fills the whole buffer, so longer text is cut to 511
    // units.
    units[kTextUnits - 1] = L'\0';
    *text = units.data();
    *image = item.iImage;
    *overlay = static_cast<int>((item.state & LVIS_OVERLAYMASK) >> 8);
    return true;
}

static std::string utf8(const std::wstring& text) {
    // Length -1 makes the first call count the terminator too: L"ab" needs 3 bytes.
    const int bytes = ::WideCharToMultiByte(CP_UTF8, 0, text.c_str(), -1, nullptr, 0, nullptr, nullptr);
    std::string out(bytes > 0 ? static_cast<size_t>(bytes) : 1, '\0');
    ::WideCharToMultiByte(CP_UTF8, 0, text.c_str(), -1, &out[0], bytes, nullptr, nullptr);
    // Drops the terminator written by the conversion: "ab\0" becomes "ab".
    out.resize(strlen(out.c_str()));
    return out;
}

static std::wstring wide(const char* text) {
    const int units = ::MultiByteToWideChar(CP_UTF8, 0, text, -1, nullptr, 0);
    std::wstring out(units > 0 ? static_cast<size_t>(units) : 1, L'\0');
    ::MultiByteToWideChar(CP_UTF8, 0, text, -1, &out[0], units);
    out.resize(wcslen(out.c_str()));
    return out;
}

static int print_items(HWND library) {
    HWND list = tiles_of(library);
    const int count = static_cast<int>(send(list, LVM_GETITEMCOUNT, 0, 0));
    printf("count=%d\n", count);
    for (int index = 0; index < count; ++index) {
        std::wstring text;
        int image = 0;
        int overlay = 0;
        // An item whose read fails prints no line, so there can be fewer item lines than count.
        if (read_item(list, index, &text, &image, &overlay)) printf("item=%d %d %s\n", image, overlay, utf8(text).c_str());
    }
    return 0;
}

static int print_tiles(HWND library) {
    HWND list = tiles_of(library);
    const int count = static_cast<int>(send(list, LVM_GETITEMCOUNT, 0, 0));
    for (int index = 0; index < count; ++index) {
        Remote remote(list, sizeof(RECT));
        // LVM_GETITEMRECT reads left as the LVIR_ code and overwrites the whole rect with the
        // picture's bounds in list client coordinates.
        RECT rect = {LVIR_ICON, 0, 0, 0};
        if (!remote.write(0, &rect, sizeof rect)) continue;
        send(list, LVM_GETITEMRECT, static_cast<WPARAM>(index), remote.at(0));
        remote.read(0, &rect, sizeof rect);
        ::MapWindowPoints(list, nullptr, reinterpret_cast<POINT*>(&rect), 2);
        std::wstring text;
        int image = 0;
        int overlay = 0;
        // If the read fails the text stays empty and the tile is still printed.
        read_item(list, index, &text, &image, &overlay);
        printf("tile=%ld %ld %ld %ld %s\n", rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top,
               utf8(text).c_str());
    }
    return 0;
}

static int select_item(HWND library, const char* prefix) {
    HWND list = tiles_of(library);
    const std::wstring wanted = wide(prefix);
    const int count = static_cast<int>(send(list, LVM_GETITEMCOUNT, 0, 0));
    for (int index = 0; index < count; ++index) {
        std::wstring text;
        int image = 0;
        int overlay = 0;
        // A prefix test in UTF-16: text shorter than TEXT never matches, and an empty TEXT matches
        // the first tile that reads.
        if (!read_item(list, index, &text, &image, &overlay) || text.compare(0, wanted.size(), wanted) != 0) continue;
        Remote remote(list, sizeof(LVITEMW));
        LVITEMW item;
        ZeroMemory(&item, sizeof item);
        item.stateMask = LVIS_SELECTED | LVIS_FOCUSED;
        item.state = LVIS_SELECTED | LVIS_FOCUSED;
        remote.write(0, &item, sizeof item);
        // A nonzero answer means the state was set; only the first match is tried, and its result
        // is final.
        const bool selected = send(list, LVM_SETITEMSTATE, static_cast<WPARAM>(index), remote.at(0)) != 0;
        printf("selected=%d\n", selected ? 1 : 0);
        return selected ? 0 : 1;
    }
    printf("selected=0\n");
    return 1;
}

static int send_command(HWND library, int id) {
    HWND control = ::GetDlgItem(library, id);
    DWORD_PTR result = 0;
    // BN_CLICKED in the high word and the control's handle in lParam, as a real click's
    // notification carries; sent tells only that the window answered in time, not what it did.
    const bool sent = ::SendMessageTimeoutW(library, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(control),
                                            SMTO_NORMAL, kAnswerMs, &result) != 0;
    printf("sent=%d\n", sent ? 1 : 0);
    return sent ? 0 : 1;
}

static int choose_monitor(HWND library, int entry) {
    HWND box = ::GetDlgItem(library, kMonitorId);
    // CB_SETCURSEL answers the new index or CB_ERR, so only an answer equal to entry counts as
    // chosen.
    const bool chosen = box && send(box, CB_SETCURSEL, static_cast<WPARAM>(entry), 0) == entry;
    printf("chosen=%d\n", chosen ? 1 : 0);
    return chosen ? 0 : 1;
}

// Zero-based index of the wanted slider, trackbars counted so far, and the match once found.
struct SliderSearch {
    int wanted;
    int seen;
    HWND found;
};

static BOOL CALLBACK note_slider(HWND child, LPARAM user) {
    SliderSearch* search = reinterpret_cast<SliderSearch*>(user);
    wchar_t name[64] = L"";
    ::GetClassNameW(child, name, 64);
    // EnumChildWindows visits descendants at every depth, and only trackbars, compared
    // case-insensitively, are counted.
    if (_wcsicmp(name, TRACKBAR_CLASSW) != 0) return TRUE;
    // The old count is compared: with wanted 1, the first trackbar has seen 0 and is passed over,
    // the second has seen 1 and is taken.
    if (search->seen++ == search->wanted) search->found = child;
    // Returning FALSE ends the enumeration at the first match.
    return search->found ? FALSE : TRUE;
}

// As the end of a drag: the position, then the scroll message its owner hears.
static int move_slider(HWND library, int number, int position) {
    HWND panel = ::GetDlgItem(library, kTuningId);
    SliderSearch search = {number, 0, nullptr};
    if (panel) ::EnumChildWindows(panel, note_slider, reinterpret_cast<LPARAM>(&search));
    bool moved = false;
    if (search.found) {
        // TRUE has the slider redraw at its new position before the owner hears of it.
        send(search.found, TBM_SETPOS, TRUE, position);
        DWORD_PTR result = 0;
        // MAKEWPARAM keeps only the low 16 bits of the position; moved tells only that the panel
        // answered in time.
        moved = ::SendMessageTimeoutW(panel, WM_HSCROLL, MAKEWPARAM(TB_THUMBPOSITION, position),
                                      reinterpret_cast<LPARAM>(search.found), SMTO_NORMAL, kAnswerMs, &result) != 0;
    }
    printf("moved=%d\n", moved ? 1 : 0);
    return moved ? 0 : 1;
}

static int print_status(HWND library) {
    wchar_t text[1024] = L"";
    HWND status = ::GetDlgItem(library, kStatusId);
    DWORD_PTR result = 0;
    ::SendMessageTimeoutW(status, WM_GETTEXT, 1024, reinterpret_cast<LPARAM>(text), SMTO_NORMAL, kAnswerMs, &result);
    printf("status=%s\n", utf8(text).c_str());
    return 0;
}

static int put_on_clipboard(const char* given) {
    std::string text;
    for (const char* at = given; *at; ++at) {
        if (at[0] == '\\' && at[1] == 'n') {
            text += "\r\n";
            ++at;
            continue;
        }
        text += *at;
    }
    const std::wstring units = wide(text.c_str());
    // The +1 makes room for the terminator that CF_UNICODETEXT needs.
    HGLOBAL memory = ::GlobalAlloc(GMEM_MOVEABLE, (units.size() + 1) * sizeof(wchar_t));
    bool put = false;
    if (memory && ::OpenClipboard(nullptr)) {
        memcpy(::GlobalLock(memory), units.c_str(), (units.size() + 1) * sizeof(wchar_t));
        ::GlobalUnlock(memory);
        ::EmptyClipboard();
        // Once SetClipboardData succeeds the system owns the block, so it is not freed here.
        put = ::SetClipboardData(CF_UNICODETEXT, memory) != nullptr;
        ::CloseClipboard();
    }
    printf("clipboard=%d\n", put ? 1 : 0);
    return put ? 0 : 1;
}

static int close_library(HWND library) {
    ::PostMessageW(library, WM_CLOSE, 0, 0);
    const DWORD start = ::GetTickCount();
    while (::IsWindow(library) && ::GetTickCount() - start < kAnswerMs) ::Sleep(20);
    const bool closed = !::IsWindow(library);
    printf("closed=%d\n", closed ? 1 : 0);
    return closed ? 0 : 1;
}

static int print_rect(HWND library) {
    RECT rect;
    ::GetWindowRect(library, &rect);
    printf("rect=%ld,%ld,%ld,%ld\n", rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top);
    return 0;
}

int main(int argc, char** argv) {
    if (argc < 2) return 2;
    const std::string command = argv[1];
    if (command == "wait") {
        // Without a limit it waits 20000 ms; a non-numeric limit gives 0, which allows a single
        // check.
        HWND library = wait_for_library(argc > 2 ? static_cast<DWORD>(atoi(argv[2])) : 20000);
        printf("library=%X\n", bits(library));
        return library ? 0 : 1;
    }
    // Runs before the lookup, so it works without the Library open.
    if (command == "clipboard" && argc > 2) return put_on_clipboard(argv[2]);
    HWND library = find_library();
    // Every command from here on needs the window; without it the result is library=0.
    if (!library) {
        printf("library=0\n");
        return 1;
    }
    if (command == "rect") return print_rect(library);
    if (command == "items") return print_items(library);
    if (command == "tiles") return print_tiles(library);
    if (command == "select" && argc > 2) return select_item(library, argv[2]);
    if (command == "command" && argc > 2) return send_command(library, atoi(argv[2]));
    if (command == "monitor" && argc > 2) return choose_monitor(library, atoi(argv[2]));
    if (command == "slider" && argc > 3) return move_slider(library, atoi(argv[2]), atoi(argv[3]));
    if (command == "status") return print_status(library);
    if (command == "close") return close_library(library);
    return 2;
}
