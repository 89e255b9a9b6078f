#pragma once
// The Library's pictures are made on a thread of its own, one at a time, in
// the order asked: the loop's thread only hands over orders and takes the
// pictures back, so rendering them never costs the wallpaper its answers.

#include "library/thumbnail_renders.h"

struct ThumbnailQueue;

// `ready` is called on the queue's thread after each picture (to wake the
// window that takes them); it must not call back into the queue.
typedef void (*ThumbnailsReady)(void* user);
// Null when no thread can be had. The place's texts are copied.
ThumbnailQueue* start_thumbnail_queue(const ThumbnailPlace& place, ThumbnailsReady ready, void* user);
// Ends the tool that runs, waits for the thread and frees what is left.
void stop_thumbnail_queue(ThumbnailQueue* queue);

// An order for the tile `serial`; one still waiting for the same tile is
// replaced. The order's texts are copied.
void order_thumbnail(ThumbnailQueue* queue, unsigned serial, const ThumbnailOrder& order);
// Orders not yet begun go (the Library looks at every set again).
void drop_thumbnail_orders(ThumbnailQueue* queue);
// The oldest picture made, handed over; false when none is waiting.
bool take_thumbnail(ThumbnailQueue* queue, unsigned* serial, ThumbnailPicture* picture);
// Orders waiting or under way.
int thumbnails_to_come(ThumbnailQueue* queue);
