/*
 * Makes thumbnails on one worker thread, fed by a queue of orders keyed by the caller's serial.
 * order_thumbnail adds or replaces an order and wakes the thread. make_pictures takes the front
 * order, calls produce_thumbnail outside the lock, stores the result in `made` and calls `ready`;
 * the caller then collects pictures with take_thumbnail. Both deques and under_way are touched
 * only under `lock`. stop_thumbnail_queue stops and joins the thread, frees pictures never taken
 * and deletes the queue, so no call on the queue may follow it.
 */
#include "library/thumbnail_queue.h"

#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <mutex>
#include <string>
#include <thread>

// An owned copy of a ThumbnailOrder, so the caller's strings need not outlive the call; builtin
// records a null path, which an empty string cannot.
struct QueuedOrder {
    unsigned serial;
    bool builtin;
    std::string path;
    std::string values_text;
    int width;
    int height;
    uint64_t shown_key;
};

struct MadePicture {
    unsigned serial;
    ThumbnailPicture picture;
};

struct ThumbnailQueue {
    // These own the texts that place's pointers are set to, so they must live as long as place.
    std::string cache_folder;
    std::string render_tool;
    ThumbnailPlace place;
    ThumbnailsReady ready;
    void* user;
    std::mutex lock;
    std::condition_variable woken;
    std::deque<QueuedOrder> orders;
    std::deque<MadePicture> made;
    // True while an order has left the deque but its picture is not yet in `made`, so
    // thumbnails_to_come still counts it.
    bool under_way;
    // Passed to produce_thumbnail as well as checked by the wait.
    std::atomic<bool> stopping;
    std::thread thread;
};

static void make_pictures(ThumbnailQueue* queue) {
    for (;;) {
        QueuedOrder order;
        {
            std::unique_lock<std::mutex> held(queue->lock);
            queue->woken.wait(held, [queue] { return queue->stopping.load() || !queue->orders.empty(); });
            // Stopping wins over waiting orders, which stay in the deque and go with the queue.
            if (queue->stopping.load()) return;
            order = queue->orders.front();
            queue->orders.pop_front();
            queue->under_way = true;
        }
        const ThumbnailOrder asked = {order.builtin ? nullptr : order.path.c_str(), order.values_text.c_str(),
                                      order.width, order.height, order.shown_key};
        // produce_thumbnail runs with the lock released, so orders can be added and pictures taken
        // meanwhile.
        MadePicture made = {order.serial, produce_thumbnail(queue->place, asked, &queue->stopping)};
        {
            const std::lock_guard<std::mutex> held(queue->lock);
            queue->made.push_back(made);
            queue->under_way = false;
        }
        // ready is called on the worker thread, without the lock held.
        if (queue->ready) queue->ready(queue->user);
    }
}

ThumbnailQueue* start_thumbnail_queue(const ThumbnailPlace& place, ThumbnailsReady ready, void* user) {
    ThumbnailQueue* queue = new ThumbnailQueue();
    queue->cache_folder = place.cache_folder ? place.cache_folder : "";
    queue->render_tool = place.render_tool ? place.render_tool : "";
    // place is copied, then its two pointers are aimed at the queue's own strings; a null one
    // becomes "".
    queue->place = place;
    queue->place.cache_folder = queue->cache_folder.c_str();
    queue->place.render_tool = queue->render_tool.c_str();
    queue->ready = ready;
    queue->user = user;
    queue->under_way = false;
    queue->stopping = false;
    queue->thread = std::thread(make_pictures, queue);
    return queue;
}

void stop_thumbnail_queue(ThumbnailQueue* queue) {
    if (!queue) return;
    {
        const std::lock_guard<std::mutex> held(queue->lock);
        // Setting stopping under the lock keeps the worker from testing its predicate between the
        // set and the notify, then sleeping for ever.
        queue->stopping = true;
    }
    queue->woken.notify_all();
    if (queue->thread.joinable()) queue->thread.join();
    for (MadePicture& made : queue->made) free_thumbnail_picture(&made.picture);
    delete queue;
}

void order_thumbnail(ThumbnailQueue* queue, unsigned serial, const ThumbnailOrder& order) {
    QueuedOrder queued = {serial, order.path == nullptr, order.path ? order.path : "",
                          order.values_text ? order.values_text : "", order.width, order.height, order.shown_key};
    {
        const std::lock_guard<std::mutex> held(queue->lock);
        bool replaced = false;
        // Every waiting order with this serial is overwritten, so a serial asked again before its
        // turn is made once, from the latest order; an order already under way is untouched, and a
        // second picture follows.
        for (QueuedOrder& waiting : queue->orders) {
            if (waiting.serial != serial) continue;
            waiting = queued;
            replaced = true;
        }
        if (!replaced) queue->orders.push_back(queued);
    }
    queue->woken.notify_one();
}

// Only waiting orders are dropped; the order under way and the pictures in `made` stay.
void drop_thumbnail_orders(ThumbnailQueue* queue) {
    const std::lock_guard<std::mutex> held(queue->lock);
    queue->orders.clear();
}

bool take_thumbnail(ThumbnailQueue* queue, unsigned* serial, ThumbnailPicture* picture) {
    const std::lock_guard<std::mutex> held(queue->lock);
    if (queue->made.empty()) return false;
    *serial = queue->made.front().serial;
    *picture = queue->made.front().picture;
    queue->made.pop_front();
    return true;
}

int thumbnails_to_come(ThumbnailQueue* queue) {
    const std::lock_guard<std::mutex> held(queue->lock);
    // Counts waiting orders plus the one under way, not the pictures made but not yet taken.
    return static_cast<int>(queue->orders.size()) + (queue->under_way ? 1 : 0);
}
