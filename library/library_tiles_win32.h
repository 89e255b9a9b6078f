#pragma once
// The Library's tiles: a list view in icon mode over an image list, as
// Explorer shows pictures, one tile per set of the catalog in its order,
// narrowed by the filter. A tile's picture comes from the thumbnail queue;
// until it comes, and when it cannot, the tile shows a placeholder. Marks:
// the monitors that play a set now (in its label, and a green corner), a
// set that does not build (a red picture, its first compiler error as the
// tooltip).

#include <windows.h>
#include <commctrl.h>

#include <cstdint>

#include "library/library_catalog.h"
#include "library/thumbnail_queue.h"

struct Tile {
    char* path;  // malloc'd; null: the built-in set
    char* name;  // malloc'd
    LibraryOrigin origin;
    unsigned playing_monitors;
    bool present;       // in the catalog now
    int image;          // its picture in the image list; a mark's image until it has one
    bool broken;
    char* error;        // malloc'd: the first compiler error
    uint64_t shown_key;  // of the picture shown, 0: none
    char* values_text;  // malloc'd: the values its picture was asked with
};

struct LibraryTiles {
    HWND list;
    HIMAGELIST images;
    int picture_width;
    int picture_height;
    Tile* tiles;
    int count;
    // The present tiles in the catalog's order, which the filter narrows.
    int* order;
    int order_count;
    int monitor_count;  // marks name monitors only with two or more
    char* filter;       // malloc'd UTF-8, or null
    ThumbnailQueue* queue;
    // What an opening cost: the pictures asked for since it, how many came
    // rendered and kept, and whether the line was said.
    double asked_since_ms;
    int rendered;
    int kept;
    int given_up;
    bool summary_due;
};

// The list view's image list at the window's dpi; pictures are made by
// `queue` (null: every tile keeps its placeholder).
void make_tiles(LibraryTiles* tiles, HWND list, int dpi, ThumbnailQueue* queue);
void free_tiles(LibraryTiles* tiles);

// Takes the catalog's sets as the tiles, by path: a tile that stays keeps
// its picture; items are laid out again in the catalog's order, the
// selection kept. Every tile's picture is asked for again, and the queue
// answers at once for those that did not change.
void show_catalog(LibraryTiles* tiles, const LibraryCatalog& catalog, int monitor_count);
// The same tiles with the pictures asked for again (a setting changed).
void ask_for_pictures(LibraryTiles* tiles);
// A new dpi: pictures of the new size.
void resize_pictures(LibraryTiles* tiles, int dpi);

void filter_tiles(LibraryTiles* tiles, const char* filter);

// The pictures made since the last take go to their tiles; once the queue
// has no more, one line says what the opening (or the last look) cost, and
// true comes back.
bool take_pictures(LibraryTiles* tiles);

// The selected tile, or null.
const Tile* selected_tile(const LibraryTiles& tiles);
// Selects the tile of `path` (null: the built-in set) and shows it.
bool select_tile(LibraryTiles* tiles, const char* path);

// The tooltip of a tile: its first compiler error, else where it is.
void tile_tooltip(const LibraryTiles& tiles, NMLVGETINFOTIPW* tip);
