#include "library/library_preview_win32.h"

#include <GL/glew.h>

#include "base/log.h"
#include "gl/gl_context_win32.h"

static const wchar_t kPaneClass[] = L"LumenfoldLibraryPreview";
static bool said_no_context = false;

// NOTE: a window takes one pixel format for its life; the player's window
// was given its own when its context was made, and the pane takes the same,
// so the one context draws on both.
static bool take_player_pixel_format(HWND pane) {
    HDC pane_context = ::GetDC(pane);
    const int format = gl_device_context ? ::GetPixelFormat(gl_device_context) : 0;
    PIXELFORMATDESCRIPTOR description;
    ZeroMemory(&description, sizeof description);
    const bool described = format > 0 && ::DescribePixelFormat(gl_device_context, format, sizeof description, &description);
    const bool set = described && ::SetPixelFormat(pane_context, format, &description);
    ::ReleaseDC(pane, pane_context);
    if (!set) log_message("library: the preview pane takes no pixel format (error %lu)", ::GetLastError());
    return set;
}

// The loop draws it; the system need not.
static LRESULT CALLBACK pane_proc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
    switch (message) {
        case WM_ERASEBKGND:
            return 1;
        case WM_PAINT: {
            PAINTSTRUCT paint;
            ::BeginPaint(window, &paint);
            ::EndPaint(window, &paint);
            return 0;
        }
    }
    return ::DefWindowProcW(window, message, wparam, lparam);
}

HWND create_preview_pane(HWND parent, int id) {
    HINSTANCE instance = ::GetModuleHandleW(nullptr);
    WNDCLASSEXW window_class;
    ZeroMemory(&window_class, sizeof window_class);
    window_class.cbSize = sizeof window_class;
    window_class.style = CS_OWNDC;
    window_class.lpfnWndProc = pane_proc;
    window_class.hInstance = instance;
    window_class.hCursor = ::LoadCursorW(nullptr, MAKEINTRESOURCEW(32512));
    window_class.lpszClassName = kPaneClass;
    ::RegisterClassExW(&window_class);
    HWND pane = ::CreateWindowExW(0, kPaneClass, L"Preview", WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN,
                                  0, 0, 16, 9, parent, reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), instance,
                                  nullptr);
    if (pane && !take_player_pixel_format(pane)) {
        ::DestroyWindow(pane);
        return nullptr;
    }
    return pane;
}

void destroy_preview_pane(HWND pane) {
    if (pane && ::IsWindow(pane)) ::DestroyWindow(pane);
    ::UnregisterClassW(kPaneClass, ::GetModuleHandleW(nullptr));
}

bool present_preview(HWND pane, LibraryPreview* preview, double now_ms) {
    // Its own device context: valid for the window's life.
    HDC pane_context = ::GetDC(pane);
    if (!::wglMakeCurrent(pane_context, gl_render_context)) {
        if (!said_no_context) log_message("library: the preview cannot draw (error %lu)", ::GetLastError());
        said_no_context = true;
        ::ReleaseDC(pane, pane_context);
        return false;
    }
    const bool drawn = draw_preview_frame(preview, now_ms);
    if (drawn) ::SwapBuffers(pane_context);
    ::wglMakeCurrent(gl_device_context, gl_render_context);
    ::ReleaseDC(pane, pane_context);
    // The player's frames set their own viewport; a frame drawn in bands
    // finds the state it left.
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    return drawn;
}
