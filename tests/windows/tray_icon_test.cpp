// The tray icon's record as the shell receives it.
#include <gtest/gtest.h>

#include <cwchar>

#include "app/tray_icon_win32.h"

TEST(TrayIcon, TheTooltipIsUtf16SoItReadsRightUnderEveryCodePage) {
    // An arbitrary handle value; the test only checks that it is copied into hWnd.
    const NOTIFYICONDATAW record = tray_icon_record(reinterpret_cast<HWND>(0x1234));
    // "双击退出程序": double-click to exit the program.
    const wchar_t expected[] = {'L', 'u', 'm', 'e', 'n', 'f', 'o', 'l', 'd', '_', 'V', 'e', 'l', 'v', 'e',
                                't', 'd', 'u', 's', 'k', '\n', 0x53CC, 0x51FB, 0x9000, 0x51FA, 0x7A0B, 0x5E8F, 0};
    // wcscmp runs to the terminator, so the tip must match exactly, including the newline between
    // the name and the wide characters.
    EXPECT_EQ(wcscmp(record.szTip, expected), 0);
    // cbSize must be the full size of the wide record, because the shell reads it to tell which
    // layout it was given.
    EXPECT_EQ(record.cbSize, sizeof(NOTIFYICONDATAW));
    EXPECT_EQ(record.hWnd, reinterpret_cast<HWND>(0x1234));
    EXPECT_EQ(record.uID, 0u);
    EXPECT_EQ(record.uFlags, static_cast<UINT>(NIF_MESSAGE | NIF_ICON | NIF_TIP));
    EXPECT_EQ(record.uCallbackMessage, static_cast<UINT>(WM_USER));
}
