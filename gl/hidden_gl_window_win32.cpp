/*
 * Registers a class and makes an unshown pop-up window of it, for GL device contexts.
 */
#include "gl/hidden_gl_window_win32.h"

HWND create_hidden_gl_window(const char* class_name, int width, int height, DWORD extended_style) {
    WNDCLASSEXA window_class;
    ZeroMemory(&window_class, sizeof window_class);
    window_class.cbSize = sizeof window_class;
    window_class.style = CS_OWNDC;
    window_class.lpfnWndProc = ::DefWindowProcA;
    window_class.hInstance = ::GetModuleHandleA(nullptr);
    window_class.lpszClassName = class_name;
    ::RegisterClassExA(&window_class);
    // Without WS_VISIBLE the pop-up stays unshown; RegisterClassExA's result is ignored, so a
    // class registered earlier still serves.
    return ::CreateWindowExA(extended_style, class_name, class_name, WS_POPUP, 0, 0, width, height, nullptr, nullptr,
                             window_class.hInstance, nullptr);
}
