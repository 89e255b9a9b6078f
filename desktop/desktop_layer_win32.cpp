#include "desktop/desktop_layer_win32.h"

#include "base/log.h"

#include <cstring>

// Explorer answers this undocumented message by moving the desktop icons
// into a worker window of their own, with a second worker behind it that
// paints the wallpaper.
static const UINT kSplitDesktopMessage = 0x052C;
static const UINT kSplitDesktopTimeoutMs = 1000;
// Explorer may still be building its workers after it has answered; past
// this the attachment takes whatever is there.
static const ULONGLONG kWorkerDeadlineMs = 2000;
static const DWORD kWorkerLookMs = 10;

// The top-level "WorkerW" that holds the icon view, and that view.
struct IconWorker {
    HWND worker;
    HWND icon_view;
};

static PrimaryScreenSource primary_screen_source = nullptr;
static bool covering_more = false;
static ScreenRect covered_rect = {0, 0, 0, 0};

void cover_screen_rect(const ScreenRect* rect) {
    covering_more = rect != nullptr;
    if (rect) covered_rect = *rect;
}

ScreenRect covered_screen_rect() { return covering_more ? covered_rect : primary_screen_rect(); }

void set_primary_screen_source(PrimaryScreenSource source) { primary_screen_source = source; }

ScreenRect primary_screen_rect() {
    if (primary_screen_source) return primary_screen_source();
    // The process is DPI aware by now, so these are physical pixels; the
    // primary screen's corner is the origin of screen coordinates.
    return ScreenRect{0, 0, ::GetSystemMetrics(SM_CXSCREEN), ::GetSystemMetrics(SM_CYSCREEN)};
}

static HWND find_program_manager(HWND desktop) {
    return ::FindWindowExA(desktop, nullptr, "Progman", "Program Manager");
}

static void ask_explorer_to_split_desktop(HWND explorer) {
    ::SendMessageTimeoutA(explorer, kSplitDesktopMessage, 0, 0, SMTO_NORMAL, kSplitDesktopTimeoutMs, nullptr);
}

static HWND find_icon_view_in(HWND parent) { return ::FindWindowExA(parent, nullptr, "SHELLDLL_DefView", nullptr); }

// The classic desktop's icon worker and the first "WorkerW" after it, as
// one enumeration of the top-level windows has them.
struct TopLevelWorkers {
    IconWorker icons;
    HWND worker_behind;
};

static BOOL CALLBACK note_top_level_worker(HWND window, LPARAM found_address) {
    TopLevelWorkers* found = reinterpret_cast<TopLevelWorkers*>(found_address);
    char class_name[32];
    if (::GetClassNameA(window, class_name, sizeof class_name) == 0 || strcmp(class_name, "WorkerW") != 0) return TRUE;
    if (found->icons.worker) {
        found->worker_behind = window;
        return FALSE;
    }
    HWND icon_view = find_icon_view_in(window);
    if (icon_view) found->icons = IconWorker{window, icon_view};
    return TRUE;
}

// NOTE: EnumWindows takes the window list at once, where a walk with
// FindWindowEx from one worker to the next can skip a window that Explorer
// restacks meanwhile, and it does restack while it builds the workers.
static TopLevelWorkers find_top_level_workers() {
    TopLevelWorkers found = {{nullptr, nullptr}, nullptr};
    ::EnumWindows(note_top_level_worker, reinterpret_cast<LPARAM>(&found));
    return found;
}

// What one look at the desktop found: the classic desktop's icon worker
// with the wallpaper worker behind it, or the raised desktop's icon view
// inside the program manager. Before the split a classic desktop has its
// icon view there too, but no worker.
struct DesktopLook {
    IconWorker icons;
    HWND wallpaper_worker;
    HWND raised_icon_view;
    // Explorer builds its workers one after the other, and a wallpaper
    // worker that comes after the player would paint over it.
    bool complete;
};

static DesktopLook look_at_desktop(HWND explorer) {
    const TopLevelWorkers workers = find_top_level_workers();
    DesktopLook look = {workers.icons, workers.worker_behind, nullptr, false};
    if (look.icons.worker) {
        look.complete = look.wallpaper_worker != nullptr;
        return look;
    }
    // From Windows 11 24H2 the icons stay in the program manager itself; a
    // null parent would make the look-up search the top-level windows.
    if (!explorer) return look;
    look.raised_icon_view = find_icon_view_in(explorer);
    look.complete = look.raised_icon_view && ::FindWindowExA(explorer, nullptr, "WorkerW", nullptr);
    return look;
}

// NOTE: a message another thread sends to our windows is only delivered
// while this thread looks at its queue, and Explorer (or a later start)
// may send one while it builds the workers. Posted messages stay queued
// for the main loop. The look waited for is the one attached to: a second
// look while Explorer restacks can miss what the first one saw.
static DesktopLook wait_for_workers(HWND explorer) {
    const ULONGLONG start = ::GetTickCount64();
    for (;;) {
        const ULONGLONG waited = ::GetTickCount64() - start;
        const DesktopLook look = look_at_desktop(explorer);
        if (look.complete) {
            log_message("desktop: workers there after %u ms", static_cast<unsigned>(waited));
            return look;
        }
        if (waited >= kWorkerDeadlineMs) {
            log_message("desktop: the workers are not all there after %u ms", static_cast<unsigned>(kWorkerDeadlineMs));
            return look;
        }
        ::MsgWaitForMultipleObjects(0, nullptr, FALSE, kWorkerLookMs, QS_SENDMESSAGE);
        MSG message;
        ::PeekMessageW(&message, nullptr, 0, 0, PM_NOREMOVE | PM_QS_SENDMESSAGE);
    }
}

// The program manager spans the whole virtual screen, whose origin lies
// left of or above the primary screen when another monitor is there.
static POINT screen_point_in(HWND parent, int x, int y) {
    POINT point = {x, y};
    ::MapWindowPoints(nullptr, parent, &point, 1);
    return point;
}

static HWND hide_wallpaper_worker(HWND wallpaper_worker, HWND explorer) {
    log_message("worker2:%X", handle_bits(wallpaper_worker));
    // It paints the wallpaper over everything below the icons, the player
    // included. Hidden where it is, behind the icons.
    // NOTE: Wine's ShowWindow moves a top-level window it hides to the top
    // of the window list and of the X stacking, from where it covers the
    // icon worker once shown again.
    if (wallpaper_worker) {
        ::SetWindowPos(wallpaper_worker, nullptr, 0, 0, 0, 0,
                       SWP_HIDEWINDOW | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
    HWND worker_parent = wallpaper_worker ? ::GetParent(wallpaper_worker) : nullptr;
    log_message("worker2 GetParent:%X  explorer:%X", handle_bits(worker_parent), handle_bits(explorer));
    return wallpaper_worker;
}

static DesktopAttachment attach_to_classic_desktop(HWND window, HWND explorer, const DesktopLook& look) {
    log_message("worker:%0x", handle_bits(look.icons.worker));
    log_message("defView:%0x", handle_bits(look.icons.icon_view));
    const DesktopAttachment attachment = {DesktopLayout::Classic, explorer, look.icons.icon_view,
                                          hide_wallpaper_worker(look.wallpaper_worker, explorer)};

    // With the wallpaper worker hidden, the program manager is what shows
    // behind the icon worker. On this desktop a window needs no other style
    // to be drawn there, so it moves as it was created.
    log_message("SetParent:%X", handle_bits(::SetParent(window, explorer)));

    const ScreenRect screen = covered_screen_rect();
    const POINT origin = screen_point_in(explorer, screen.x, screen.y);
    log_message("SetWindowPos:%d %d", screen.width, screen.height);
    ::SetWindowPos(window, nullptr, origin.x, origin.y, screen.width, screen.height, 0);
    return attachment;
}

// NOTE: SetParent leaves WS_POPUP alone, and a pop-up stays a top-level
// window to the window manager whoever its parent is: it can be activated
// over the icons, and the compositor does not treat it as part of the
// program manager's tree. Swapping the bits before SetParent is the order
// the window manager expects.
static DWORD make_child_style(HWND window) {
    const DWORD style = static_cast<DWORD>(::GetWindowLongA(window, GWL_STYLE));
    const DWORD child_style = (style & ~static_cast<DWORD>(WS_POPUP)) | WS_CHILD;
    ::SetWindowLongA(window, GWL_STYLE, static_cast<LONG>(child_style));
    return static_cast<DWORD>(::GetWindowLongA(window, GWL_STYLE));
}

// NOTE: the program manager of the raised desktop has no redirection
// surface, so only a layered child gets composed at all; and a child that
// was already layered when it was re-parented is not drawn, hence after
// SetParent. Windows layers a child only for a program whose manifest
// declares Windows 8 or later, which is why the style is read back.
static void make_opaque_layered(HWND window) {
    const DWORD ex_style = static_cast<DWORD>(::GetWindowLongA(window, GWL_EXSTYLE));
    ::SetWindowLongA(window, GWL_EXSTYLE, static_cast<LONG>(ex_style | WS_EX_LAYERED));
    log_message("GWL_EXSTYLE:%X", static_cast<unsigned>(::GetWindowLongA(window, GWL_EXSTYLE)));
    // A layered window stays invisible until it is given its opacity.
    const BOOL opaque = ::SetLayeredWindowAttributes(window, 0, 255, LWA_ALPHA);
    log_message("SetLayeredWindowAttributes:%d", opaque ? 1 : 0);
}

static DesktopAttachment attach_to_raised_desktop(HWND window, HWND explorer, HWND icon_view) {
    log_message("raised defView:%0x", handle_bits(icon_view));
    log_message("GWL_STYLE:%X", static_cast<unsigned>(make_child_style(window)));
    log_message("SetParent:%X", handle_bits(::SetParent(window, explorer)));
    make_opaque_layered(window);

    const ScreenRect screen = covered_screen_rect();
    const POINT origin = screen_point_in(explorer, screen.x, screen.y);
    log_message("SetWindowPos:%d %d", screen.width, screen.height);
    // Directly below the icon view puts the player above the worker that
    // paints the wallpaper. The style changed above only takes full effect
    // with a frame change.
    ::SetWindowPos(window, icon_view, origin.x, origin.y, screen.width, screen.height,
                   SWP_NOACTIVATE | SWP_FRAMECHANGED);
    return DesktopAttachment{DesktopLayout::Raised, explorer, icon_view, nullptr};
}

DesktopAttachment attach_to_desktop(HWND window) {
    const DesktopAttachment none = {DesktopLayout::None, nullptr, nullptr, nullptr};
    if (!window) return none;

    HWND desktop = ::GetDesktopWindow();
    HWND explorer = find_program_manager(desktop);
    log_message("hwnd:%x", handle_bits(window));
    log_message("Explorer:%X", handle_bits(explorer));

    // Without a program manager there is nobody to ask or wait for.
    DesktopLook look;
    if (explorer) {
        ask_explorer_to_split_desktop(explorer);
        look = wait_for_workers(explorer);
    } else {
        look = look_at_desktop(explorer);
    }

    if (look.icons.worker) return attach_to_classic_desktop(window, explorer, look);
    if (look.raised_icon_view) return attach_to_raised_desktop(window, explorer, look.raised_icon_view);
    log_message("Explorer may not be running");
    return none;
}

bool desktop_shell_ready() {
    HWND desktop = ::GetDesktopWindow();
    HWND explorer = find_program_manager(desktop);
    if (!explorer) return false;
    return find_icon_view_in(explorer) != nullptr || find_top_level_workers().icons.worker != nullptr;
}

bool attachment_intact(HWND window, const DesktopAttachment& attachment) {
    if (attachment.layout == DesktopLayout::None) return true;
    return ::IsWindow(window) && ::IsWindow(attachment.program_manager) &&
           ::GetAncestor(window, GA_PARENT) == attachment.program_manager;
}

void place_over_covered_screen(HWND window, const DesktopAttachment& attachment) {
    if (attachment.layout == DesktopLayout::None) return;
    const ScreenRect screen = covered_screen_rect();
    const POINT origin = screen_point_in(attachment.program_manager, screen.x, screen.y);
    RECT now = {0, 0, 0, 0};
    ::GetWindowRect(window, &now);
    const bool raised = attachment.layout == DesktopLayout::Raised;
    const bool moved = now.left != screen.x || now.top != screen.y || now.right - now.left != screen.width ||
                       now.bottom - now.top != screen.height;
    // On the raised desktop the window must also stay right below the icons.
    if (!moved && !raised) return;
    if (moved) log_message("screen:%d %d at %d %d", screen.width, screen.height, screen.x, screen.y);
    const UINT flags = SWP_NOACTIVATE | (raised ? 0 : SWP_NOZORDER);
    ::SetWindowPos(window, raised ? attachment.icon_view : nullptr, origin.x, origin.y, screen.width, screen.height,
                   flags);
}

void place_below_other_windows(HWND window, const ScreenRect& screen) {
    RECT now = {0, 0, 0, 0};
    ::GetWindowRect(window, &now);
    const bool moved = now.left != screen.x || now.top != screen.y || now.right - now.left != screen.width ||
                       now.bottom - now.top != screen.height;
    if (moved) log_message("screen:%d %d at %d %d", screen.width, screen.height, screen.x, screen.y);
    ::SetWindowPos(window, HWND_BOTTOM, screen.x, screen.y, screen.width, screen.height, SWP_NOACTIVATE);
}

// The icons' window among the wallpaper worker's siblings: the icon worker
// on the classic desktop, the icon view itself inside the raised one.
static HWND icons_beside(HWND wallpaper_worker, HWND icon_view) {
    HWND parent = ::GetAncestor(wallpaper_worker, GA_PARENT);
    for (HWND window = icon_view; window; window = ::GetAncestor(window, GA_PARENT)) {
        if (::GetAncestor(window, GA_PARENT) == parent) return window;
    }
    return nullptr;
}

// Shown and placed in one call, right behind the icons, where Explorer
// builds it and where a player started next looks for it: shown first and
// placed after, it would be over every window for a moment.
void restore_wallpaper_worker(const DesktopAttachment& attachment) {
    HWND wallpaper_worker = attachment.hidden_worker;
    if (!wallpaper_worker || !::IsWindow(wallpaper_worker)) return;
    HWND icons = attachment.icon_view ? icons_beside(wallpaper_worker, attachment.icon_view) : nullptr;
    const UINT show = SWP_SHOWWINDOW | SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE;
    ::SetWindowPos(wallpaper_worker, icons, 0, 0, 0, 0, icons ? show : show | SWP_NOZORDER);
}
