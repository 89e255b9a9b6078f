#include "player/settings_file_form.h"

#include <cstring>

static bool starts_with(const unsigned char* bytes, size_t size, const char* mark, size_t length) {
    return size >= length && memcmp(bytes, mark, length) == 0;
}

static bool holds_zero_byte(const unsigned char* bytes, size_t size) { return memchr(bytes, 0, size) != nullptr; }

// Overlong forms, surrogates and code points above U+10FFFF are no UTF-8.
static bool valid_utf8(const unsigned char* bytes, size_t size) {
    size_t at = 0;
    while (at < size) {
        const unsigned char lead = bytes[at];
        size_t length = 1;
        uint32_t lowest = 0;
        uint32_t code = lead;
        if (lead >= 0xF0 && lead <= 0xF4) {
            length = 4;
            lowest = 0x10000;
            code = lead & 0x07;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            length = 3;
            lowest = 0x800;
            code = lead & 0x0F;
        } else if (lead >= 0xC2 && lead <= 0xDF) {
            length = 2;
            lowest = 0x80;
            code = lead & 0x1F;
        } else if (lead >= 0x80) {
            return false;
        }
        if (size - at < length) return false;
        for (size_t next = 1; next < length; ++next) {
            if ((bytes[at + next] & 0xC0) != 0x80) return false;
            code = (code << 6) | (bytes[at + next] & 0x3F);
        }
        if (code < lowest || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return false;
        at += length;
    }
    return true;
}

SettingsFileForm settings_file_form(const unsigned char* bytes, size_t size) {
    // UTF-32's marks begin as UTF-16LE's does, or with a zero byte.
    if (starts_with(bytes, size, "\xFF\xFE\0\0", 4)) {
        return {SettingsEncoding::Unknown, 0, "it is UTF-32, which the profile functions do not read"};
    }
    if (starts_with(bytes, size, "\xFF\xFE", 2)) return {SettingsEncoding::Utf16Le, 2, nullptr};
    if (starts_with(bytes, size, "\xFE\xFF", 2)) {
        if (size % 2 != 0) return {SettingsEncoding::Unknown, 0, "its UTF-16 ends in half a character"};
        return {SettingsEncoding::Utf16Be, 2, nullptr};
    }
    const bool utf8_mark = starts_with(bytes, size, "\xEF\xBB\xBF", 3);
    const size_t start = utf8_mark ? 3 : 0;
    // A text in UTF-8 or a code page holds none; UTF-16 without its mark
    // holds one in nearly every unit.
    if (holds_zero_byte(bytes + start, size - start)) {
        return {SettingsEncoding::Unknown, 0, "it holds zero bytes without a UTF-16 byte order mark"};
    }
    if (utf8_mark || valid_utf8(bytes, size)) return {SettingsEncoding::Utf8, start, nullptr};
    return {SettingsEncoding::CodePage, 0, nullptr};
}

void swap_utf16_bytes(unsigned char* bytes, size_t size) {
    for (size_t at = 0; at + 1 < size; at += 2) {
        const unsigned char first = bytes[at];
        bytes[at] = bytes[at + 1];
        bytes[at + 1] = first;
    }
}

bool settings_file_too_large(uint64_t size, const unsigned char* first_bytes, size_t count) {
    if (starts_with(first_bytes, count, "\xFF\xFE", 2) || starts_with(first_bytes, count, "\xFE\xFF", 2)) {
        return (size - 2) / 2 > kLongestSettingsText;
    }
    const uint64_t mark = starts_with(first_bytes, count, "\xEF\xBB\xBF", 3) ? 3 : 0;
    return size - mark > kLongestSettingsText;
}
