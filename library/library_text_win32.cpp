/*
 * Converts between the Library's UTF-8 strings and the UTF-16 that window functions take, and
 * reads and sets window texts through them; each returned string is malloc'd for the caller to
 * free.
 */
#include "library/library_text_win32.h"

#include <cstdlib>

#include "base/text_encoding.h"

wchar_t* wide_of(const char* text) {
    static_assert(sizeof(wchar_t) == sizeof(uint16_t), "Windows speaks UTF-16");
    return text ? reinterpret_cast<wchar_t*>(utf16_from_utf8(text, nullptr)) : nullptr;
}

char* utf8_of(const wchar_t* text) {
    if (!text) return nullptr;
    size_t length = 0;
    while (text[length]) ++length;
    return utf8_from_utf16(reinterpret_cast<const uint16_t*>(text), length);
}

void set_window_text(HWND window, const char* text) {
    // A null text clears the window's text.
    wchar_t* wide = wide_of(text ? text : "");
    if (wide) ::SetWindowTextW(window, wide);
    free(wide);
}

char* window_text(HWND window) {
    const int length = ::GetWindowTextLengthW(window);
    // The buffer is zeroed and one longer than the length, so the text ends in a terminator even
    // when fewer characters are copied.
    wchar_t* wide = static_cast<wchar_t*>(calloc(static_cast<size_t>(length) + 1, sizeof(wchar_t)));
    if (!wide) return nullptr;
    ::GetWindowTextW(window, wide, length + 1);
    char* text = utf8_of(wide);
    free(wide);
    return text;
}
