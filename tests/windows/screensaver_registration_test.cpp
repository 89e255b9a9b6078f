// "Use as screensaver" and its undoing in the user's registry: what was
// there before comes back, a second use keeps what came before the first,
// and a screensaver the user chose since stays theirs.
#include <gtest/gtest.h>

#include <windows.h>

#include <cwchar>
#include <string>

#include "screensaver/screensaver_registration_win32.h"
#include "tests/support/recording_log.h"

static const wchar_t kDesktop[] = L"Control Panel\\Desktop";
static const wchar_t kMemory[] = L"Software\\Lumenfold";
static const wchar_t kOurs[] = L"C:\\Users\\Someone\\AppData\\Local\\Programs\\Lumenfold\\lumenfold.scr";
static const wchar_t kOther[] = L"C:\\Windows\\System32\\Ribbons.scr";

// The value's text, or "(none)".
static std::wstring value(const wchar_t* key, const wchar_t* name) {
    wchar_t text[MAX_PATH + 1] = L"";
    DWORD bytes = sizeof text - sizeof(wchar_t);
    if (::RegGetValueW(HKEY_CURRENT_USER, key, name, RRF_RT_REG_SZ, nullptr, text, &bytes) != ERROR_SUCCESS) {
        return L"(none)";
    }
    return text;
}

static void set(const wchar_t* key, const wchar_t* name, const wchar_t* text) {
    if (!text) {
        ::RegDeleteKeyValueW(HKEY_CURRENT_USER, key, name);
        return;
    }
    ::RegSetKeyValueW(HKEY_CURRENT_USER, key, name, REG_SZ, text,
                      static_cast<DWORD>((wcslen(text) + 1) * sizeof(wchar_t)));
}

// CTest runs these tests side by side and the prefix has one user registry:
// each test process sees a current-user tree of its own, so no test reads
// another's values and the prefix's own are never touched.
class ScreensaverRegistration : public testing::Test {
  protected:
    void SetUp() override {
        swprintf(own_tree, sizeof own_tree / sizeof own_tree[0], L"Software\\LumenfoldTests\\registry-%lu",
                 ::GetCurrentProcessId());
        ::RegDeleteTreeW(HKEY_CURRENT_USER, own_tree);
        ASSERT_EQ(::RegCreateKeyExW(HKEY_CURRENT_USER, own_tree, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &own_root,
                                    nullptr),
                  ERROR_SUCCESS);
        ASSERT_EQ(::RegOverridePredefKey(HKEY_CURRENT_USER, own_root), ERROR_SUCCESS);
    }
    void TearDown() override {
        ::RegOverridePredefKey(HKEY_CURRENT_USER, nullptr);
        if (own_root) ::RegCloseKey(own_root);
        ::RegDeleteTreeW(HKEY_CURRENT_USER, own_tree);
        ::RegDeleteKeyW(HKEY_CURRENT_USER, L"Software\\LumenfoldTests");  // only once no other test holds a tree there
    }
    wchar_t own_tree[64] = L"";
    HKEY own_root = nullptr;
    RecordingLog log;
};

TEST_F(ScreensaverRegistration, GivingBackRestoresWhatWasThereEvenAfterASecondUse) {
    set(kDesktop, L"SCRNSAVE.EXE", kOther);
    set(kDesktop, L"ScreenSaveActive", L"0");
    ASSERT_TRUE(use_lumenfold_as_screensaver(kOurs));
    EXPECT_EQ(value(kDesktop, L"SCRNSAVE.EXE"), kOurs);
    EXPECT_EQ(value(kDesktop, L"ScreenSaveActive"), L"1");
    EXPECT_EQ(value(kMemory, L"ScreensaverOurs"), kOurs);
    EXPECT_EQ(value(kMemory, L"ScreensaverBefore"), kOther);
    EXPECT_EQ(value(kMemory, L"ScreenSaveActiveBefore"), L"0");
    EXPECT_TRUE(log.has_prefix("screensaver: C:\\Users\\Someone\\AppData\\Local\\Programs\\Lumenfold\\lumenfold.scr "
                               "is the screensaver"))
        << log.joined();

    // The same file named in other letters: Lumenfold is not what came before.
    std::wstring shouted = kOurs;
    for (wchar_t& letter : shouted) letter = static_cast<wchar_t>(towupper(letter));
    ASSERT_TRUE(use_lumenfold_as_screensaver(shouted.c_str()));
    EXPECT_EQ(value(kMemory, L"ScreensaverBefore"), kOther);

    ASSERT_TRUE(give_back_screensaver());
    EXPECT_EQ(value(kDesktop, L"SCRNSAVE.EXE"), kOther);
    EXPECT_EQ(value(kDesktop, L"ScreenSaveActive"), L"0");
    EXPECT_EQ(value(kMemory, L"ScreensaverOurs"), L"(none)");
    EXPECT_EQ(value(kMemory, L"ScreensaverBefore"), L"(none)");
    EXPECT_TRUE(log.has_prefix("screensaver: the screensaver before Lumenfold is back"));
}

TEST_F(ScreensaverRegistration, NoScreensaverBeforeIsNoneAfter) {
    set(kDesktop, L"SCRNSAVE.EXE", nullptr);
    set(kDesktop, L"ScreenSaveActive", nullptr);
    ASSERT_TRUE(use_lumenfold_as_screensaver(kOurs));
    EXPECT_EQ(value(kMemory, L"ScreensaverBefore"), L"(none)");
    ASSERT_TRUE(give_back_screensaver());
    EXPECT_EQ(value(kDesktop, L"SCRNSAVE.EXE"), L"(none)");
    EXPECT_EQ(value(kDesktop, L"ScreenSaveActive"), L"(none)");
    EXPECT_TRUE(give_back_screensaver()) << "nothing is left to give back";
}

TEST_F(ScreensaverRegistration, AScreensaverChosenSinceStaysTheUsers) {
    set(kDesktop, L"SCRNSAVE.EXE", kOther);
    ASSERT_TRUE(use_lumenfold_as_screensaver(kOurs));
    set(kDesktop, L"SCRNSAVE.EXE", L"C:\\Windows\\System32\\Mystify.scr");
    ASSERT_TRUE(give_back_screensaver());
    EXPECT_EQ(value(kDesktop, L"SCRNSAVE.EXE"), L"C:\\Windows\\System32\\Mystify.scr");
    EXPECT_EQ(value(kMemory, L"ScreensaverOurs"), L"(none)") << "nothing of ours is remembered any more";
}
