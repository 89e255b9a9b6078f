// The version probe asks the real system; Wine reports Windows 10 unless the
// prefix says otherwise.
#include <gtest/gtest.h>

#include <windows.h>

#include "desktop/proc_address_win32.h"
#include "desktop/windows_version_win32.h"

// Asks ntdll's RtlGetVersion directly, which reports the real version even where a manifest limits
// GetVersionEx. A failed lookup or call makes every comparison false.
static bool reported_version_at_least(unsigned major, unsigned minor) {
    typedef LONG(WINAPI * RtlGetVersionProc)(OSVERSIONINFOW*);
    RtlGetVersionProc get_version =
        find_proc_address<RtlGetVersionProc>(::GetModuleHandleA("ntdll.dll"), "RtlGetVersion");
    OSVERSIONINFOW info;
    ZeroMemory(&info, sizeof info);
    info.dwOSVersionInfoSize = sizeof info;
    if (!get_version || get_version(&info) != 0) return false;
    // Major is compared first, and minor only when the majors are equal. For example, 10.0 counts
    // as at least 6.3 even though 0 < 3.
    return info.dwMajorVersion > major || (info.dwMajorVersion == major && info.dwMinorVersion >= minor);
}

TEST(WindowsVersion, AgreesWithTheVersionTheSystemReports) {
    // The pairs run from below any supported system up to 99.0, so both true and false answers get
    // checked.
    const unsigned pairs[][2] = {{5, 1}, {6, 0}, {6, 1}, {6, 2}, {6, 3}, {10, 0}, {10, 1}, {11, 0}, {99, 0}};
    for (const auto& pair : pairs) {
        EXPECT_EQ(is_windows_version_at_least(pair[0], pair[1]), reported_version_at_least(pair[0], pair[1]))
            << pair[0] << "." << pair[1];
    }
}

// Counts up using the at-least test. On 10.0, major climbs until 11.0 fails, and minor stays 0
// because 10.1 fails.
static void reported_version(unsigned* major, unsigned* minor) {
    *major = 0;
    *minor = 0;
    while (reported_version_at_least(*major + 1, 0)) ++*major;
    while (reported_version_at_least(*major, *minor + 1)) ++*minor;
}

TEST(WindowsVersion, MajorIsComparedBeforeMinor) {
    unsigned major = 0;
    unsigned minor = 0;
    reported_version(&major, &minor);
    // An assertion rather than an expectation, so the major - 1 below cannot wrap around past
    // zero.
    ASSERT_GE(major, 1u);
    EXPECT_TRUE(is_windows_version_at_least(major, minor));
    EXPECT_FALSE(is_windows_version_at_least(major, minor + 1));
    // A lower major wins whatever its minor says.
    EXPECT_TRUE(is_windows_version_at_least(major - 1, minor + 9));
    EXPECT_FALSE(is_windows_version_at_least(major + 1, 0));
}
