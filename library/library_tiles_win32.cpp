/*
 * Fills a list view with one tile per catalog set and feeds the tiles their thumbnails. Across
 * catalog refreshes, tiles are kept by path and never removed, so a tile's index stays valid: it
 * is the lParam of its list item, and the index plus one is the serial of its thumbnail order. The
 * image list starts with three fixed images and grows by one for each tile that gets a picture.
 * make_tiles comes first; show_catalog, filter_tiles and resize_pictures rebuild the items;
 * take_pictures drains finished thumbnails between frames; free_tiles ends it all.
 */
#include "library/library_tiles_win32.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <string>

#include "base/log.h"
#include "library/library_text_win32.h"
#include "player/settings_store.h"

// A tile's picture at 96 dots per inch: 16:9, as most screens are.
static const int kPictureWidth = 160;
static const int kPictureHeight = 90;
// The image list's first images: the placeholder, the mark of a set that
// does not build, and the overlay of a set that plays now.
static const int kPlaceholderImage = 0;
// Overlays are numbered from one, and overlay 1 names image 2; INDEXTOOVERLAYMASK takes the
// overlay number, not the image index.
static const int kBrokenImage = 1;
static const int kPlayingOverlayImage = 2;
static const int kPlayingOverlay = 1;

static double now_ms() {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// MulDiv rounds: 160 at 144 dpi gives 240.
static int scaled(int pixels, int dpi) { return MulDiv(pixels, dpi, 96); }

// A null path is the built-in set: two nulls match, and one null matches nothing.
static bool same_path(const char* a, const char* b) {
    if (!a || !b) return a == b;
    return same_set_path(a, b);
}

// The pixels as a DIB section the image list copies: blue, green, red,
// alpha, the top row first.
static HBITMAP bitmap_of(const unsigned char* pixels, int width, int height) {
    BITMAPINFO info;
    ZeroMemory(&info, sizeof info);
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = width;
    // A negative height makes the rows run top down.
    info.bmiHeader.biHeight = -height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    HBITMAP bitmap = ::CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    // The pixels must hold width times height times four bytes.
    if (bitmap && bits) memcpy(bits, pixels, static_cast<size_t>(width) * static_cast<size_t>(height) * 4);
    return bitmap;
}

// With `replaced` set, the image is swapped in place and keeps its index; otherwise it is
// appended. The bitmap is deleted once the list has its copy. The result is -1 on any failure.
static int add_image(HIMAGELIST images, const unsigned char* pixels, int width, int height, int replaced = -1) {
    HBITMAP bitmap = bitmap_of(pixels, width, height);
    if (!bitmap) return -1;
    const int index = replaced >= 0 ? (::ImageList_Replace(images, replaced, bitmap, nullptr) ? replaced : -1)
                                    : ::ImageList_Add(images, bitmap, nullptr);
    ::DeleteObject(bitmap);
    return index;
}

static void put_pixel(unsigned char* pixels, int width, int x, int y, int red, int green, int blue, int alpha) {
    unsigned char* at = pixels + 4 * (static_cast<size_t>(y) * width + x);
    at[0] = static_cast<unsigned char>(blue);
    at[1] = static_cast<unsigned char>(green);
    at[2] = static_cast<unsigned char>(red);
    at[3] = static_cast<unsigned char>(alpha);
}

// The placeholder: grey, a picture still to come or none to be had. The
// broken mark: dark red, crossed.
static int add_mark_picture(HIMAGELIST images, int width, int height, bool broken) {
    unsigned char* pixels = static_cast<unsigned char*>(malloc(static_cast<size_t>(width) * height * 4));
    if (!pixels) return -1;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            // Lines run corner to corner and are cross-multiplied so they fit any aspect: diagonal
            // is zero where y = x * height / width, and a value under 2 * width means within two
            // rows of the line, a band about four rows tall.
            const int diagonal = x * height - y * width;
            const int other = x * height - (height - 1 - y) * width;
            const bool on_cross = broken && (abs(diagonal) < width * 2 || abs(other) < width * 2);
            if (!broken) put_pixel(pixels, width, x, y, 64, 64, 64, 255);
            if (broken) put_pixel(pixels, width, x, y, on_cross ? 220 : 110, on_cross ? 80 : 24, on_cross ? 80 : 24, 255);
        }
    }
    const int index = add_image(images, pixels, width, height);
    free(pixels);
    return index;
}

// A green triangle in the top-left corner, the rest see-through.
static int add_playing_overlay(HIMAGELIST images, int width, int height) {
    unsigned char* pixels = static_cast<unsigned char*>(calloc(static_cast<size_t>(width) * height * 4, 1));
    if (!pixels) return -1;
    // The legs are a third of the height: at 160 by 90, row 0 holds 30 green pixels and row 29
    // holds one. calloc leaves the rest at alpha 0.
    const int side = height / 3;
    for (int y = 0; y < side; ++y) {
        for (int x = 0; x < side - y; ++x) put_pixel(pixels, width, x, y, 40, 200, 90, 255);
    }
    const int index = add_image(images, pixels, width, height);
    free(pixels);
    return index;
}

static void make_image_list(LibraryTiles* tiles, int dpi) {
    tiles->picture_width = scaled(kPictureWidth, dpi);
    tiles->picture_height = scaled(kPictureHeight, dpi);
    HIMAGELIST images = ::ImageList_Create(tiles->picture_width, tiles->picture_height, ILC_COLOR32, 16, 16);
    // The order of these three adds gives them the indices 0, 1 and 2 that the constants above
    // name.
    add_mark_picture(images, tiles->picture_width, tiles->picture_height, false);
    add_mark_picture(images, tiles->picture_width, tiles->picture_height, true);
    add_playing_overlay(images, tiles->picture_width, tiles->picture_height);
    ::ImageList_SetOverlayImage(images, kPlayingOverlayImage, kPlayingOverlay);
    // A list view given a new image list returns the old one, which is destroyed here.
    HIMAGELIST old = ListView_SetImageList(tiles->list, images, LVSIL_NORMAL);
    if (old) ::ImageList_Destroy(old);
    tiles->images = images;
    // The spacing leaves room around each picture, with the 44 below it for the label.
    ListView_SetIconSpacing(tiles->list, tiles->picture_width + scaled(20, dpi), tiles->picture_height + scaled(44, dpi));
}

// Everything is zeroed first, so make_tiles comes before every other call; ask_for_pictures and
// take_pictures return early with a null queue.
void make_tiles(LibraryTiles* tiles, HWND list, int dpi, ThumbnailQueue* queue) {
    *tiles = LibraryTiles{};
    tiles->list = list;
    tiles->queue = queue;
    ListView_SetExtendedListViewStyle(list, LVS_EX_INFOTIP | LVS_EX_DOUBLEBUFFER);
    make_image_list(tiles, dpi);
}

static void free_tile(Tile* tile) {
    free(tile->path);
    free(tile->name);
    free(tile->error);
    free(tile->values_text);
    *tile = Tile{};
}

void free_tiles(LibraryTiles* tiles) {
    // The queue is stopped before the tiles and their paths are freed.
    stop_thumbnail_queue(tiles->queue);
    for (int index = 0; index < tiles->count; ++index) free_tile(&tiles->tiles[index]);
    free(tiles->tiles);
    free(tiles->filter);
    free(tiles->order);
    // The list view lets go of its image list only when it is destroyed.
    if (tiles->list && ::IsWindow(tiles->list)) ListView_SetImageList(tiles->list, nullptr, LVSIL_NORMAL);
    if (tiles->images) ::ImageList_Destroy(tiles->images);
    *tiles = LibraryTiles{};
}

// "coral — plays on 1, 2"; with one monitor, "coral — plays now".
static std::string label_of(const Tile& tile, int monitor_count) {
    // Monitors are numbered from one: with two or more monitors, bits 0 and 2 set give "plays on
    // 1, 3".
    std::string label = tile.name ? tile.name : "";
    if (!tile.playing_monitors) return label;
    if (monitor_count < 2) return label + " \xE2\x80\x94 plays now";
    label += " \xE2\x80\x94 plays on ";
    bool first = true;
    for (int monitor = 0; monitor < 32; ++monitor) {
        if (!(tile.playing_monitors & (1u << monitor))) continue;
        label += (first ? "" : ", ") + std::to_string(monitor + 1);
        first = false;
    }
    return label;
}

static int find_tile(const LibraryTiles& tiles, const char* path) {
    for (int index = 0; index < tiles.count; ++index) {
        if (same_path(tiles.tiles[index].path, path)) return index;
    }
    return -1;
}

// Searches from the start for the item whose lParam is the tile; the result is -1 when the filter
// hides it.
static int item_of_tile(const LibraryTiles& tiles, int tile) {
    LVFINDINFOW find;
    ZeroMemory(&find, sizeof find);
    find.flags = LVFI_PARAM;
    find.lParam = tile;
    return static_cast<int>(::SendMessageW(tiles.list, LVM_FINDITEMW, static_cast<WPARAM>(-1),
                                           reinterpret_cast<LPARAM>(&find)));
}

static int tile_of_item(const LibraryTiles& tiles, int item) {
    LVITEMW read;
    ZeroMemory(&read, sizeof read);
    read.mask = LVIF_PARAM;
    read.iItem = item;
    if (!::SendMessageW(tiles.list, LVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&read))) return -1;
    const int tile = static_cast<int>(read.lParam);
    // An lParam outside the tiles gives -1 rather than an index.
    return tile >= 0 && tile < tiles.count ? tile : -1;
}

static void fill_item(const LibraryTiles& tiles, int tile, LVITEMW* item) {
    const Tile& shown = tiles.tiles[tile];
    // Bits are or'ed in, keeping what the caller set. The state mask always covers the overlay, so
    // a tile that stopped playing, or broke, loses its mark when the item is set again.
    item->mask |= LVIF_IMAGE | LVIF_PARAM | LVIF_STATE;
    item->iImage = shown.image;
    item->lParam = tile;
    item->stateMask |= LVIS_OVERLAYMASK;
    item->state |= shown.playing_monitors && !shown.broken ? INDEXTOOVERLAYMASK(kPlayingOverlay) : 0;
}

static void show_item(const LibraryTiles& tiles, int tile, int position) {
    const std::string label = label_of(tiles.tiles[tile], tiles.monitor_count);
    wchar_t* text = wide_of(label.c_str());
    LVITEMW item;
    ZeroMemory(&item, sizeof item);
    item.mask = LVIF_TEXT;
    item.iItem = position;
    item.pszText = text;
    fill_item(tiles, tile, &item);
    ::SendMessageW(tiles.list, LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&item));
    free(text);
}

// Every present tile that the filter lets through, in the catalog's order,
// the selection kept where it still shows.
static void lay_out_items(LibraryTiles* tiles) {
    const int* order = tiles->order;
    const int order_count = tiles->order_count;
    // The selection is kept as a copy of its path, because deleting the items loses it; the
    // built-in set has no path and is found again by a null one.
    const Tile* selected = selected_tile(*tiles);
    char* kept = selected && selected->path ? strdup(selected->path) : nullptr;
    const bool builtin_selected = selected && !selected->path;
    ::SendMessageW(tiles->list, WM_SETREDRAW, FALSE, 0);
    ListView_DeleteAllItems(tiles->list);
    int position = 0;
    for (int index = 0; index < order_count; ++index) {
        const Tile& tile = tiles->tiles[order[index]];
        // The tile is wrapped as an entry only for the filter test.
        const LibraryEntry entry = {tile.path, tile.name, tile.origin, tile.playing_monitors};
        if (!tile.present || !library_entry_matches(entry, tiles->filter)) continue;
        show_item(*tiles, order[index], position++);
    }
    if (kept || builtin_selected) select_tile(tiles, kept);
    free(kept);
    ::SendMessageW(tiles->list, WM_SETREDRAW, TRUE, 0);
    ::InvalidateRect(tiles->list, nullptr, TRUE);
}

void show_catalog(LibraryTiles* tiles, const LibraryCatalog& catalog, int monitor_count) {
    tiles->monitor_count = monitor_count;
    // Sets missing from this catalog stay as tiles, marked absent and not shown, so indices
    // already handed out stay right.
    for (int index = 0; index < tiles->count; ++index) tiles->tiles[index].present = false;
    // At least one int is allocated, so an empty catalog still gets a buffer; if the allocation
    // fails, no tile is ordered and none is shown.
    int* order = static_cast<int*>(malloc(sizeof(int) * static_cast<size_t>(catalog.count > 0 ? catalog.count : 1)));
    int order_count = 0;
    for (int index = 0; index < catalog.count; ++index) {
        const LibraryEntry& entry = catalog.entries[index];
        int tile = find_tile(*tiles, entry.path);
        if (tile < 0) {
            Tile* grown = static_cast<Tile*>(realloc(tiles->tiles, sizeof(Tile) * static_cast<size_t>(tiles->count + 1)));
            // When the array cannot grow, the entry is left out of this showing.
            if (!grown) continue;
            tiles->tiles = grown;
            tile = tiles->count++;
            tiles->tiles[tile] = Tile{};
            tiles->tiles[tile].path = entry.path ? strdup(entry.path) : nullptr;
            // A new tile shows the placeholder until its picture comes.
            tiles->tiles[tile].image = kPlaceholderImage;
        }
        Tile& shown = tiles->tiles[tile];
        free(shown.name);
        shown.name = strdup(entry.name);
        shown.origin = entry.origin;
        shown.playing_monitors = entry.playing_monitors;
        shown.present = true;
        if (order) order[order_count++] = tile;
    }
    free(tiles->order);
    tiles->order = order;
    tiles->order_count = order ? order_count : 0;
    lay_out_items(tiles);
    ask_for_pictures(tiles);
}

static void ask_for_picture(LibraryTiles* tiles, int index) {
    Tile& tile = tiles->tiles[index];
    // The values text is read afresh and kept on the tile; the order carries the tile's current
    // key and the picture size.
    const std::string values = thumbnail_values_text(*player_settings_store(), tile.path);
    free(tile.values_text);
    tile.values_text = strdup(values.c_str());
    const ThumbnailOrder order = {tile.path, values.c_str(), tiles->picture_width, tiles->picture_height,
                                  tile.shown_key};
    // The serial is the index plus one; take_pictures subtracts the one again.
    order_thumbnail(tiles->queue, static_cast<unsigned>(index + 1), order);
}

// A person's own sets first, the examples after them and the built-in set
// last: the program's sets are the heaviest, and a person looks for theirs.
void ask_for_pictures(LibraryTiles* tiles) {
    if (!tiles->queue) return;
    // Earlier orders are dropped, so the whole queue follows this order. There are three passes:
    // every origin except the last two, then examples, then the built-in set. Only tiles the
    // catalog ordered are asked for.
    drop_thumbnail_orders(tiles->queue);
    const LibraryOrigin last_ones[] = {LibraryOrigin::Example, LibraryOrigin::BuiltIn};
    for (int index = 0; index < tiles->order_count; ++index) {
        const LibraryOrigin origin = tiles->tiles[tiles->order[index]].origin;
        if (origin != last_ones[0] && origin != last_ones[1]) ask_for_picture(tiles, tiles->order[index]);
    }
    for (LibraryOrigin origin : last_ones) {
        for (int index = 0; index < tiles->order_count; ++index) {
            if (tiles->tiles[tiles->order[index]].origin == origin) ask_for_picture(tiles, tiles->order[index]);
        }
    }
    // Asked again before the last asking was done: its line counts both.
    if (!tiles->summary_due) {
        // These are set only when no summary is due, so the logged time runs from the first
        // asking.
        tiles->asked_since_ms = now_ms();
        tiles->rendered = 0;
        tiles->kept = 0;
        tiles->given_up = 0;
    }
    tiles->summary_due = true;
}

void resize_pictures(LibraryTiles* tiles, int dpi) {
    // Only the width is compared, since the height scales by the same dpi.
    if (scaled(kPictureWidth, dpi) == tiles->picture_width) return;
    make_image_list(tiles, dpi);
    for (int index = 0; index < tiles->count; ++index) {
        // The new image list holds only the three fixed images, so the tiles' own pictures are
        // gone: each tile falls back to its mark, and its key is cleared.
        tiles->tiles[index].image = tiles->tiles[index].broken ? kBrokenImage : kPlaceholderImage;
        tiles->tiles[index].shown_key = 0;
    }
    lay_out_items(tiles);
    ask_for_pictures(tiles);
}

void filter_tiles(LibraryTiles* tiles, const char* filter) {
    free(tiles->filter);
    // An empty filter is the same as none.
    tiles->filter = filter && *filter ? strdup(filter) : nullptr;
    lay_out_items(tiles);
}

static void show_image(const LibraryTiles& tiles, int tile) {
    const int item = item_of_tile(tiles, tile);
    // A tile the filter hides has no item to update.
    if (item < 0) return;
    LVITEMW changed;
    ZeroMemory(&changed, sizeof changed);
    changed.iItem = item;
    fill_item(tiles, tile, &changed);
    ::SendMessageW(tiles.list, LVM_SETITEMW, 0, reinterpret_cast<LPARAM>(&changed));
    ListView_RedrawItems(tiles.list, item, item);
}

// A tile's own image, or the first one it gets.
static void show_picture(LibraryTiles* tiles, Tile* tile, const ThumbnailPicture& picture) {
    // An index past the fixed three is the tile's own slot, which is replaced in place so the list
    // does not grow with each new picture; a tile's first picture is appended.
    const bool own = tile->image > kPlayingOverlayImage;
    const int image = add_image(tiles->images, picture.pixels, picture.width, picture.height, own ? tile->image : -1);
    if (image >= 0) tile->image = image;
}

static void take_one(LibraryTiles* tiles, Tile* tile, ThumbnailPicture* picture) {
    // A picture not of the current size is not shown, yet its key and its count are still taken.
    const bool fits = picture->width == tiles->picture_width && picture->height == tiles->picture_height;
    switch (picture->outcome) {
        case ThumbnailOutcome::Unchanged:
            return;
        case ThumbnailOutcome::Picture:
            tile->broken = false;
            if (fits) show_picture(tiles, tile, *picture);
            break;
        case ThumbnailOutcome::Broken:
            tile->broken = true;
            free(tile->error);
            // The message moves to the tile; nulling it keeps free_thumbnail_picture from freeing
            // it.
            tile->error = picture->message;
            picture->message = nullptr;
            tile->image = kBrokenImage;
            break;
        case ThumbnailOutcome::TooSlow:
        case ThumbnailOutcome::NotRendered:
            tile->broken = false;
            tile->image = kPlaceholderImage;
            break;
    }
    // A set given up on is not tried again until it changes.
    tile->shown_key = picture->key;
    // Each picture except an unchanged one counts once: given up when rendered but too slow or not
    // rendered, kept when it was not rendered at all, and rendered otherwise.
    const bool given_up = picture->rendered && (picture->outcome == ThumbnailOutcome::TooSlow ||
                                                picture->outcome == ThumbnailOutcome::NotRendered);
    if (given_up) ++tiles->given_up;
    if (picture->rendered && !given_up) ++tiles->rendered;
    if (!picture->rendered) ++tiles->kept;
}

bool take_pictures(LibraryTiles* tiles) {
    if (!tiles->queue) return false;
    unsigned serial = 0;
    ThumbnailPicture picture = {};
    while (take_thumbnail(tiles->queue, &serial, &picture)) {
        // Serials that name no tile are drained and freed without being shown.
        const int index = static_cast<int>(serial) - 1;
        if (index >= 0 && index < tiles->count) {
            take_one(tiles, &tiles->tiles[index], &picture);
            show_image(*tiles, index);
        }
        free_thumbnail_picture(&picture);
    }
    // The summary waits until nothing is left to come; the result is true only when its line is
    // logged.
    if (!tiles->summary_due || thumbnails_to_come(tiles->queue) > 0) return false;
    tiles->summary_due = false;
    const int pictures = tiles->rendered + tiles->kept + tiles->given_up;
    if (pictures == 0) return false;
    log_message("library: %d pictures in %.0f ms: %d rendered, %d kept, %d given up", pictures,
                now_ms() - tiles->asked_since_ms, tiles->rendered, tiles->kept, tiles->given_up);
    return true;
}

const Tile* selected_tile(const LibraryTiles& tiles) {
    if (!tiles.list) return nullptr;
    // Takes the first selected item; the returned pointer into the tiles lasts only until the
    // array is grown or freed.
    const int item = static_cast<int>(::SendMessageW(tiles.list, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_SELECTED));
    const int tile = item >= 0 ? tile_of_item(tiles, item) : -1;
    return tile >= 0 ? &tiles.tiles[tile] : nullptr;
}

bool select_tile(LibraryTiles* tiles, const char* path) {
    const int tile = find_tile(*tiles, path);
    const int item = tile >= 0 ? item_of_tile(*tiles, tile) : -1;
    if (item < 0) return false;
    // Item -1 clears every selection before the one item is selected, focused and scrolled into
    // view.
    ListView_SetItemState(tiles->list, -1, 0, LVIS_SELECTED);
    ListView_SetItemState(tiles->list, item, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
    ListView_EnsureVisible(tiles->list, item, FALSE);
    return true;
}

void tile_tooltip(const LibraryTiles& tiles, NMLVGETINFOTIPW* tip) {
    const int tile = tile_of_item(tiles, tip->iItem);
    if (tile < 0 || !tip->pszText || tip->cchTextMax <= 0) return;
    const Tile& shown = tiles.tiles[tile];
    std::string text = shown.path ? shown.path : "The built-in wallpaper";
    // A broken set's tip is its error, in place of its path.
    if (shown.broken) text = std::string("Does not build: ") + (shown.error ? shown.error : "");
    wchar_t* wide = wide_of(text.c_str());
    if (!wide) return;
    // The list view asks to append: its own text is the label.
    lstrcpynW(tip->pszText, wide, tip->cchTextMax);
    free(wide);
}
