#pragma once
// What a key does in the Library's window, wherever the focus is: the
// window's own keys come before its controls', except where a control
// needs the key itself (text typed in a box, a slider's arrows).

enum class LibraryKey { None, Play, Delete, Refresh, Paste, Close };

enum class LibraryFocus {
    Tiles,      // the list of sets
    TextBox,    // the filter box, or a box of a settings page
    OtherControl,
};

// Virtual-key codes as Windows numbers them.
constexpr unsigned kKeyReturn = 0x0D;
constexpr unsigned kKeyEscape = 0x1B;
constexpr unsigned kKeyDelete = 0x2E;
constexpr unsigned kKeyF5 = 0x74;
constexpr unsigned kKeyV = 0x56;

LibraryKey library_key(unsigned virtual_key, bool control_down, LibraryFocus focus);
