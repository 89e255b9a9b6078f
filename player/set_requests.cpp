/*
 * Holds pass-set requests in one slot per monitor number until the loop takes them, oldest ticket
 * first, and queues the answers owed to those who wait. A request for every monitor (slot 0) drops
 * every waiting request; one for a numbered monitor drops only that monitor's. Each dropped
 * request has its path freed and is answered kOutcomeReplaced. Answers sit in a fixed array and
 * are taken from the front.
 */
#include "player/set_requests.h"

#include <cstdlib>

#include "player/player_arguments.h"

// One slot per monitor number, slot 0 for every monitor; a request's order
// is its ticket.
static const int kSlotCount = kHighestMonitorNumber + 1;

struct Slot {
    bool waiting;
    uint64_t ticket;
    PassSetRequest request;
};

static Slot slots[kSlotCount];
static uint64_t next_ticket = 1;
struct Answer {
    uint32_t reply_thread;
    ForwardOutcome outcome;
};
// Answers wait at most one loop turn; a later start that is not answered
// hears nothing and gives up on its own.
static const int kMostAnswers = 4 * kSlotCount;
static Answer answers[kMostAnswers];
static int answer_count = 0;

void answer_request(uint32_t reply_thread, ForwardOutcome outcome) {
    // A reply thread of 0 waits for nothing. Once the array is full, further answers are not kept.
    if (reply_thread && answer_count < kMostAnswers) answers[answer_count++] = Answer{reply_thread, outcome};
}

bool take_request_answer(uint32_t* reply_thread, ForwardOutcome* outcome) {
    if (answer_count == 0) return false;
    const Answer& oldest = answers[0];
    *reply_thread = oldest.reply_thread;
    *outcome = oldest.outcome;
    --answer_count;
    // Shifts the rest down one place, so answers leave in the order they were given.
    for (int index = 0; index < answer_count; ++index) answers[index] = answers[index + 1];
    return true;
}

static void drop(Slot* slot) {
    if (!slot->waiting) return;
    free(slot->request.path);
    answer_request(slot->request.reply_thread, kOutcomeReplaced);
    slot->waiting = false;
}

void request_pass_set(const PassSetRequest& request) {
    // A monitor number below 0 or above kHighestMonitorNumber is treated as a request for every
    // monitor, and the request is stored with monitor 0.
    const int monitor = request.monitor >= 0 && request.monitor < kSlotCount ? request.monitor : 0;
    if (monitor == 0) {
        for (Slot& slot : slots) drop(&slot);
    } else {
        drop(&slots[monitor]);
    }
    slots[monitor] = Slot{true, next_ticket++, request};
    slots[monitor].request.monitor = monitor;
}

bool take_pass_set_request(PassSetRequest* request) {
    Slot* oldest = nullptr;
    for (Slot& slot : slots) {
        if (slot.waiting && (!oldest || slot.ticket < oldest->ticket)) oldest = &slot;
    }
    if (!oldest) return false;
    *request = oldest->request;
    oldest->waiting = false;
    return true;
}

bool pass_set_request_waiting() {
    for (const Slot& slot : slots) {
        if (slot.waiting) return true;
    }
    return false;
}
