/*
 * Queues pass-set builds in the order begun, linked through next from oldest. begin_set_build
 * prepares an install for each set a build reaches, hands each compile to the build thread or
 * compiles it here, and appends the build. finish_set_builds takes builds only from the head,
 * installs one once all its compiles are done, and calls its done callback. Sets whose compile
 * timed out, crashed or ran past the patience are kept with their stamps in a small ring, so a
 * build of one unchanged since is refused without being prepared.
 */
#include "player/set_builds.h"

#include <chrono>
#include <cstdlib>
#include <cstring>

#include "base/log.h"
#include "render/text_verdicts.h"

// Head of the queue: a later build waits even when it compiled first.
static SetBuild* oldest = nullptr;

// Sets whose compile did not end in time, or crashed, with their files as
// they were then: not built again until one of them changes.
struct GivenUpSet {
    char* path;
    PassSetStamps stamps;
};
static const int kGivenUpSetsKept = 32;
static GivenUpSet given_up[kGivenUpSetsKept];
// The slot the next new path overwrites, wrapping: with 32 slots, the 33rd path replaces the
// first.
static int given_up_next = 0;

static double now_ms() {
    // steady_clock does not jump when the wall clock is set, so the waits measured with it stay
    // whole.
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

static char* copy_or_null(const char* text) { return text ? strdup(text) : nullptr; }

SetBuild* new_set_build(const char* path, InstallRule rule, SetBuildReach reach, SetBuildDone done) {
    SetBuild* build = static_cast<SetBuild*>(calloc(1, sizeof(SetBuild)));
    if (!build) return nullptr;
    build->path = copy_or_null(path);
    build->rule = rule;
    build->reach = reach;
    build->done = done;
    // Read here, before begin_set_build prepares and so reads the files.
    build->stamps = read_pass_set_stamps(path);
    return build;
}

static bool same_path(const char* a, const char* b) {
    // Two nulls (both the built-in set) match; null and a path do not.
    if (!a || !b) return a == b;
    return strcmp(a, b) == 0;
}

static bool goes_to(const SetBuild& build, int set_index) {
    switch (build.reach) {
        case SetBuildReach::EverySet:
            return true;
        case SetBuildReach::SetsPlayingIt:
            return same_path(player_set_path(set_index), build.path);
        case SetBuildReach::OneMonitor:
            return build.identity && strcmp(player_set_identity(set_index), build.identity) == 0;
        case SetBuildReach::OwnSet:
            // OwnSet builds reach no monitor's set; prepare_for_each_set gives them their one slot
            // apart.
            return false;
    }
    return false;
}

static GivenUpSet* given_up_entry(const char* path) {
    for (GivenUpSet& entry : given_up) {
        if (entry.path && strcmp(entry.path, path) == 0) return &entry;
    }
    return nullptr;
}

// The oldest entry gives way to a new path.
static void remember_given_up(const SetBuild& build) {
    // The built-in set is never remembered as given up.
    if (!build.path) return;
    GivenUpSet* entry = given_up_entry(build.path);
    if (!entry) {
        char* copy = strdup(build.path);
        if (!copy) return;
        entry = &given_up[given_up_next];
        given_up_next = (given_up_next + 1) % kGivenUpSetsKept;
        free(entry->path);
        entry->path = copy;
    }
    // A path already in the ring keeps its slot and takes the newer stamps.
    entry->stamps = build.stamps;
}

static bool unchanged_since_given_up(const SetBuild& build) {
    const GivenUpSet* entry = build.path ? given_up_entry(build.path) : nullptr;
    return entry && same_pass_set_stamps(entry->stamps, build.stamps);
}

// A set given up on and unchanged since is not read: its sets are told at
// once, in their turn, that it was not built.
static void prepare_for_each_set(SetBuild* build) {
    if (build->reach == SetBuildReach::OwnSet) {
        // Its owner let it go before this: install_count stays 0, nothing compiles, and install
        // returns false.
        if (!build->own_set) return;
        build->install_count = 1;
        // The compile job points at the install's prepared set, so both work on the same data; it
        // is set even when nothing is prepared, so each slot still has a job to refuse.
        build->compiles[0].prepared = &build->installs[0].prepared;
        if (build->unchanged_since_given_up) return;
        prepare_install(&build->installs[0], *build->own_set, build->path);
        build->text_keys[0] = pass_texts_key(build->installs[0].prepared);
        return;
    }
    // Bounded by kMostMonitors, the size of the per-slot arrays.
    for (int index = 0; index < player_set_count() && build->install_count < kMostMonitors; ++index) {
        if (!goes_to(*build, index)) continue;
        const int slot = build->install_count++;
        // The install finds its set again by this serial, not by index.
        build->set_serials[slot] = player_set_serial(index);
        build->compiles[slot].prepared = &build->installs[slot].prepared;
        if (build->unchanged_since_given_up) continue;
        prepare_install_on_set(index, &build->installs[slot], build->path);
        build->text_keys[slot] = pass_texts_key(build->installs[slot].prepared);
    }
}

static void refuse(BackgroundBuild* compile_job) {
    // Marked as ending at once, so finish_set_builds takes it at its next look and give_up_on
    // handles it.
    compile_job->check = CompileCheck{CompileCheckEnd::NeverEnds, 0, -1.0};
    compile_job->compiled.store(true, std::memory_order_release);
}

static void compile(BackgroundBuild* compile_job) {
    compile_job->check = CompileCheck{CompileCheckEnd::Unchecked, 0, -1.0};
    if (background_builds_running()) {
        queue_background_build(compile_job);
        return;
    }
    compile_prepared_pass_set(compile_job->prepared);
    // -1 marks a compile made here, which say_compile_time leaves out.
    compile_job->compile_ms = -1.0;
    compile_job->compiled.store(true, std::memory_order_release);
}

static OutsideText shown_path(const SetBuild& build) { return outside_text(build.path ? build.path : "(built-in)"); }

// The longest check and compile of the build's sets, if they ran elsewhere.
static void say_compile_time(const SetBuild& build) {
    // -1 means not measured: with compiles of 120 and 80 ms, 120 is logged; with only local
    // compiles, nothing is.
    double longest = -1.0;
    double longest_check = -1.0;
    for (int slot = 0; slot < build.install_count; ++slot) {
        if (build.compiles[slot].compile_ms > longest) longest = build.compiles[slot].compile_ms;
        if (build.compiles[slot].check.ms > longest_check) longest_check = build.compiles[slot].check.ms;
    }
    if (longest_check >= 0.0) {
        log_message("build: %s checked in %.0f ms in a process of its own", shown_path(build).text, longest_check);
    }
    if (longest < 0.0) return;
    log_message("build: %s compiled in %.0f ms on the build thread", shown_path(build).text, longest);
}

void begin_set_build(SetBuild* build) {
    if (!build) return;
    // Worked out before preparing, since a set unchanged since given up is not prepared at all.
    build->unchanged_since_given_up = unchanged_since_given_up(*build);
    if (build->unchanged_since_given_up) {
        log_message("build: %s has not changed since its compile did not end; it is not built", shown_path(*build).text);
    }
    prepare_for_each_set(build);
    for (int slot = 0; slot < build->install_count; ++slot) {
        if (build->unchanged_since_given_up) {
            refuse(&build->compiles[slot]);
        } else {
            compile(&build->compiles[slot]);
        }
    }
    // Only the head keeps a start time; a build queued behind gets one when take_oldest makes it
    // the head.
    if (!oldest) build->oldest_since_ms = now_ms();
    SetBuild** end = &oldest;
    while (*end) end = &(*end)->next;
    *end = build;
}

static bool compiled(const SetBuild& build) {
    for (int slot = 0; slot < build.install_count; ++slot) {
        if (!background_build_compiled(build.compiles[slot])) return false;
    }
    return true;
}

// A set that plays on no monitor was not installed.
static bool install(SetBuild* build) {
    if (build->reach == SetBuildReach::OwnSet) {
        if (build->install_count == 0) return false;
        if (build->own_set) return finish_install(build->own_set, &build->installs[0], build->path, build->rule);
        // Its owner let it go after it was prepared: what was prepared is deleted.
        discard_prepared_pass_set(&build->installs[0].prepared);
        return false;
    }
    // True only with at least one slot and every slot finished; each slot is still finished after
    // one fails.
    bool installed = build->install_count > 0;
    for (int slot = 0; slot < build->install_count; ++slot) {
        const unsigned serial = build->set_serials[slot];
        PendingInstall* pending = &build->installs[slot];
        const bool done = build->fades ? finish_fade_on_set(serial, pending, build->path, build->fade_seconds)
                                       : finish_install_on_set(serial, pending, build->path, build->rule);
        installed = done && installed;
    }
    return installed;
}

static void free_set_build(SetBuild* build) {
    free(build->identity);
    free(build->stand_in_for);
    free(build->path);
    free(build);
}

static SetBuild* take_oldest() {
    SetBuild* build = oldest;
    oldest = build->next;
    // The new head's quick-compile window starts now, not when it was begun.
    if (oldest) oldest->oldest_since_ms = now_ms();
    return build;
}

// A compile in the player's own context that has run past the patience.
static bool overdue(const SetBuild& build) {
    for (int slot = 0; slot < build.install_count; ++slot) {
        // One slot compiling here for kCompilePatienceMs makes the whole build overdue.
        if (ms_compiling_here(build.compiles[slot]) >= kCompilePatienceMs) return true;
    }
    return false;
}

// NOTE: the thread that compiles it may still write to the build, so its
// record is never freed: a rare, small leak, against a player that waits for
// ever. Its text is not compiled again, nor the set built again unchanged.
static void leave_oldest_behind() {
    SetBuild* build = take_oldest();
    log_message("build: %s has not compiled after %.0f s; it is left to its thread and the player plays on",
                shown_path(*build).text, kCompilePatienceMs / 1000.0);
    for (int slot = 0; slot < build->install_count; ++slot) {
        // Only texts still compiling are marked NeverEnds, so one that compiled is not refused
        // later.
        if (!background_build_compiled(build->compiles[slot])) {
            remember_text_verdict(build->text_keys[slot], TextVerdict::NeverEnds);
        }
    }
    remember_given_up(*build);
    leave_build_under_way();
    // Unlinked but not freed; done hears that it was not installed.
    if (build->done) build->done(*build, false);
}

// The check of one of its sets that says the build must not be installed,
// or null.
static const CompileCheck* refusing_check(const SetBuild& build) {
    for (int slot = 0; slot < build.install_count; ++slot) {
        // The first refusing slot, in slot order, decides what is logged.
        if (!compile_may_follow(build.compiles[slot].check)) return &build.compiles[slot].check;
    }
    return nullptr;
}

static void say_why_not_built(const SetBuild& build, const CompileCheck& check) {
    switch (check.end) {
        case CompileCheckEnd::TimedOut:
            // The whole seconds it was given: the wait for it ends a little after.
            log_message("build: %s has not compiled after %d s; its compile was ended, and the set is not built "
                        "again until one of its files changes",
                        shown_path(build).text, static_cast<int>(check.ms / 1000.0));
            return;
        case CompileCheckEnd::Crashed:
            log_message("build: %s crashed the compiler (code 0x%X) in a process of its own; it is not compiled in "
                        "the player, nor built again until one of its files changes",
                        shown_path(build).text, check.code);
            return;
        case CompileCheckEnd::NeverEnds:
            // begin_set_build already logged why it was not built.
            if (build.unchanged_since_given_up) return;
            log_message("build: %s is a text whose compile did not end before; it is not compiled again",
                        shown_path(build).text);
            return;
        case CompileCheckEnd::Ended:
        case CompileCheckEnd::Unchecked:
        case CompileCheckEnd::Abandoned:
            return;
    }
}

// Whatever compiled for its other sets goes too.
static void give_up_on(const SetBuild& build, const CompileCheck& check) {
    say_why_not_built(build, check);
    // An Abandoned end is not remembered, so the set is built again even unchanged.
    if (check.end != CompileCheckEnd::Abandoned) remember_given_up(build);
    for (int slot = 0; slot < build.install_count; ++slot) discard_prepared_pass_set(build.compiles[slot].prepared);
}

void finish_set_builds() {
    while (oldest) {
        if (!compiled(*oldest)) {
            // Nothing behind an unfinished head installs first; only an overdue head gives way.
            if (!overdue(*oldest)) return;
            leave_oldest_behind();
            continue;
        }
        SetBuild* build = take_oldest();
        const CompileCheck* refusal = refusing_check(*build);
        bool installed = false;
        if (refusal) {
            give_up_on(*build, *refusal);
        } else {
            say_compile_time(*build);
            installed = install(build);
        }
        // done is told before the record is freed; a refused build reports false.
        if (build->done) build->done(*build, installed);
        free_set_build(build);
    }
}

void forget_own_set_builds(const PlayingSet* set) {
    for (SetBuild* build = oldest; build; build = build->next) {
        // Only the pointer is cleared: the build stays queued and install later deletes what was
        // prepared for it.
        if (build->reach == SetBuildReach::OwnSet && build->own_set == set) build->own_set = nullptr;
    }
}

bool set_builds_pending() { return oldest != nullptr; }

bool set_build_pending_for(unsigned set_serial) {
    for (const SetBuild* build = oldest; build; build = build->next) {
        for (int slot = 0; slot < build->install_count; ++slot) {
            if (build->set_serials[slot] == set_serial) return true;
        }
    }
    return false;
}

bool set_build_worth_waiting_for() {
    // A head that became oldest 200 ms ago and has not compiled is worth waiting for; at 300 ms it
    // no longer is.
    return oldest && (compiled(*oldest) || now_ms() - oldest->oldest_since_ms < kQuickCompileMs);
}

// An overdue head counts as ready, since finishing it then leaves it behind.
bool set_build_ready() { return oldest && (compiled(*oldest) || overdue(*oldest)); }

int set_build_poll_ms() { return 10; }

static void never_compiled(BackgroundBuild* compile_job) {
    // For jobs the build thread never ran: their prepared set is deleted and they count as
    // compiled, so drop_set_builds can free their build.
    discard_prepared_pass_set(compile_job->prepared);
    compile_job->compiled.store(true, std::memory_order_release);
}

static void drop_set_builds() {
    while (oldest) {
        SetBuild* build = oldest;
        oldest = build->next;
        for (int slot = 0; slot < build->install_count; ++slot) {
            // One the build thread still holds is left to the process's end.
            if (background_build_compiled(build->compiles[slot])) {
                discard_prepared_pass_set(&build->installs[slot].prepared);
            }
        }
        // A build with a compile still held by the build thread is unlinked but stays allocated.
        if (compiled(*build)) free_set_build(build);
    }
}

void stop_set_builds(int patience_ms) {
    // The build thread stops first, so jobs it never ran count as compiled before the queue is
    // dropped.
    stop_background_builds(patience_ms, never_compiled);
    drop_set_builds();
}
