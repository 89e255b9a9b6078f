/*
 * Makes this program the user's screensaver in the registry and later gives the previous one back.
 * `use_lumenfold_as_screensaver` first remembers the old SCRNSAVE.EXE and ScreenSaveActive in its
 * own key, then records its own path and writes the desktop values. `give_back_screensaver`
 * restores the remembered values only while the desktop still names that recorded path, and always
 * clears the remembered values. Absent values are restored as absent.
 */
#include "screensaver/screensaver_registration_win32.h"

#include <cstdlib>
#include <cwchar>

#include "base/log.h"
#include "base/text_encoding.h"

static const wchar_t kDesktopKey[] = L"Control Panel\\Desktop";
static const wchar_t kScreensaverValue[] = L"SCRNSAVE.EXE";
static const wchar_t kActiveValue[] = L"ScreenSaveActive";
static const wchar_t kMemoryKey[] = L"Software\\Lumenfold";
static const wchar_t kOursValue[] = L"ScreensaverOurs";
static const wchar_t kScreensaverBeforeValue[] = L"ScreensaverBefore";
static const wchar_t kActiveBeforeValue[] = L"ScreenSaveActiveBefore";

// A value of at most MAX_PATH characters and its presence.
struct RegistryText {
    bool present;
    wchar_t text[MAX_PATH + 1];
};

static RegistryText read_text(const wchar_t* key, const wchar_t* name) {
    RegistryText value = {false, L""};
    // One character is held back so the text stays terminated even when the value fills the
    // buffer.
    DWORD bytes = sizeof value.text - sizeof(wchar_t);
    const LSTATUS status = ::RegGetValueW(HKEY_CURRENT_USER, key, name, RRF_RT_REG_SZ | RRF_RT_REG_EXPAND_SZ |
                                          RRF_NOEXPAND, nullptr, value.text, &bytes);
    value.present = status == ERROR_SUCCESS;
    // A failed read leaves empty text, so callers can test `present` alone.
    if (!value.present) value.text[0] = L'\0';
    return value;
}

static LSTATUS write_text(const wchar_t* key, const wchar_t* name, const wchar_t* text) {
    // The length counts the terminating null, as REG_SZ data should.
    const DWORD bytes = static_cast<DWORD>((wcslen(text) + 1) * sizeof(wchar_t));
    return ::RegSetKeyValueW(HKEY_CURRENT_USER, key, name, REG_SZ, text, bytes);
}

static LSTATUS delete_value(const wchar_t* key, const wchar_t* name) {
    const LSTATUS status = ::RegDeleteKeyValueW(HKEY_CURRENT_USER, key, name);
    // Deleting a value that is already gone counts as success, so restoring an absent value is
    // idempotent.
    return status == ERROR_FILE_NOT_FOUND ? ERROR_SUCCESS : status;
}

// Written as it was: a value that was not there is not there again.
static LSTATUS put_back(const wchar_t* key, const wchar_t* name, const RegistryText& value) {
    return value.present ? write_text(key, name, value.text) : delete_value(key, name);
}

// The system compares names without letter case, and writes short and
// long forms of the same path.
static bool same_file(const wchar_t* a, const wchar_t* b) {
    wchar_t long_a[MAX_PATH];
    wchar_t long_b[MAX_PATH];
    const DWORD length_a = ::GetLongPathNameW(a, long_a, MAX_PATH);
    const DWORD length_b = ::GetLongPathNameW(b, long_b, MAX_PATH);
    // Each name falls back to itself when it has no long form or its long form does not fit in
    // MAX_PATH.
    if (length_a > 0 && length_a < MAX_PATH) a = long_a;
    if (length_b > 0 && length_b < MAX_PATH) b = long_b;
    return ::CompareStringOrdinal(a, -1, b, -1, TRUE) == CSTR_EQUAL;
}

static void log_failure(const char* what, LSTATUS status) {
    log_message("screensaver: %s could not be written (error %ld)", what, static_cast<long>(status));
}

// NOTE: the system broadcasts the change only when it writes the profile
// too; where ScreenSaveActive was absent it stays absent, for this session
// alone.
static void tell_the_system(bool active, bool profile_has_it) {
    // Without a stored ScreenSaveActive, the setting changes for this session only and no change
    // is broadcast.
    const UINT write = profile_has_it ? SPIF_UPDATEINIFILE | SPIF_SENDCHANGE : 0;
    ::SystemParametersInfoW(SPI_SETSCREENSAVEACTIVE, active ? TRUE : FALSE, nullptr, write);
}

// What the user had, unless it is Lumenfold already: a second use keeps
// what came before the first.
static LSTATUS remember_what_was_there(const wchar_t* scr_path) {
    const RegistryText current = read_text(kDesktopKey, kScreensaverValue);
    const RegistryText ours = read_text(kMemoryKey, kOursValue);
    // The current screensaver is already this one if it matches the new path or the path recorded
    // by an earlier use.
    const bool ours_already =
        current.present && (same_file(current.text, scr_path) || (ours.present && same_file(current.text, ours.text)));
    // Both conditions are needed: without a record, the old values are saved even if the paths
    // already match.
    if (ours.present && ours_already) return ERROR_SUCCESS;
    // Saves the old SCRNSAVE.EXE first; an absent value deletes any older saved copy, so absence
    // is remembered too.
    LSTATUS status = put_back(kMemoryKey, kScreensaverBeforeValue, current);
    if (status == ERROR_SUCCESS) status = put_back(kMemoryKey, kActiveBeforeValue, read_text(kDesktopKey, kActiveValue));
    return status;
}

bool use_lumenfold_as_screensaver(const wchar_t* scr_path) {
    LSTATUS status = remember_what_was_there(scr_path);
    // The own path is recorded only after the old values are saved, so a failed save never leaves
    // a record without them.
    if (status == ERROR_SUCCESS) status = write_text(kMemoryKey, kOursValue, scr_path);
    if (status != ERROR_SUCCESS) {
        log_failure("the screensaver before Lumenfold", status);
        return false;
    }
    status = write_text(kDesktopKey, kScreensaverValue, scr_path);
    // "1" turns the screensaver on, whatever ScreenSaveActive was before.
    if (status == ERROR_SUCCESS) status = write_text(kDesktopKey, kActiveValue, L"1");
    if (status != ERROR_SUCCESS) {
        log_failure("SCRNSAVE.EXE", status);
        return false;
    }
    tell_the_system(true, true);
    char* shown = utf8_from_utf16(reinterpret_cast<const uint16_t*>(scr_path), wcslen(scr_path));
    log_message("screensaver: %s is the screensaver", outside_text(shown).text);
    free(shown);
    return true;
}

bool give_back_screensaver() {
    const RegistryText ours = read_text(kMemoryKey, kOursValue);
    // With nothing recorded there is nothing to give back, and that counts as success.
    if (!ours.present) return true;
    const RegistryText current = read_text(kDesktopKey, kScreensaverValue);
    // One the user chose since is theirs to keep.
    if (current.present && same_file(current.text, ours.text)) {
        const RegistryText before = read_text(kMemoryKey, kScreensaverBeforeValue);
        const RegistryText active_before = read_text(kMemoryKey, kActiveBeforeValue);
        LSTATUS status = put_back(kDesktopKey, kScreensaverValue, before);
        if (status == ERROR_SUCCESS) status = put_back(kDesktopKey, kActiveValue, active_before);
        if (status != ERROR_SUCCESS) {
            log_failure("the screensaver before Lumenfold", status);
            return false;
        }
        // Active again only if the saved value was exactly "1"; the profile is written only if the
        // value existed before.
        tell_the_system(active_before.present && wcscmp(active_before.text, L"1") == 0, active_before.present);
        log_message("screensaver: the screensaver before Lumenfold is back");
    }
    // The remembered values are cleared whether or not anything was restored; failures to delete
    // do not change the result.
    delete_value(kMemoryKey, kOursValue);
    delete_value(kMemoryKey, kScreensaverBeforeValue);
    delete_value(kMemoryKey, kActiveBeforeValue);
    return true;
}
