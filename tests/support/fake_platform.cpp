/*
 * Replaces the platform's time, cursor, counter, date and file-stamp reads with file-level values
 * that tests set through the setters. Each read just returns the stored value. The one exception
 * is the performance counter, which moves on by the configured step after each read, so a test can
 * make time pass between reads without calling a setter.
 */
#include "tests/support/fake_platform.h"

#include <sys/stat.h>

#include "desktop/clock.h"

static uint32_t fake_milliseconds = 1000;
static double fake_cursor_x = 0.0;
static double fake_cursor_y = 0.0;
static int64_t fake_ticks = 0;
static int64_t fake_frequency = 1000;
static int64_t fake_ticks_per_read = 0;
static LocalDateTime fake_date = {2026, 11, 8, 12, 0, 0, 0};

void set_fake_time_milliseconds(uint32_t milliseconds) { fake_milliseconds = milliseconds; }

void set_fake_cursor(double x, double y) {
    fake_cursor_x = x;
    fake_cursor_y = y;
}

void set_fake_counter(int64_t ticks, int64_t frequency) {
    fake_ticks = ticks;
    fake_frequency = frequency;
}

void set_fake_counter_step(int64_t ticks_per_read) { fake_ticks_per_read = ticks_per_read; }

void set_fake_date(const LocalDateTime& date) { fake_date = date; }

double current_time_seconds() { return seconds_from_milliseconds(fake_milliseconds); }

void get_cursor_position(double* x, double* y) {
    *x = fake_cursor_x;
    *y = fake_cursor_y;
}

// Returns the ticks from before the step, so the first read after set_fake_counter gives exactly
// the value that was set.
int64_t read_performance_counter() {
    const int64_t now = fake_ticks;
    fake_ticks += fake_ticks_per_read;
    return now;
}
int64_t read_performance_frequency() { return fake_frequency; }
LocalDateTime read_local_date_time() { return fake_date; }

// Real files: whole seconds and the size are enough for tests that change
// the size with every version they write.
FileStamp read_file_stamp(const char* path) {
    // A null path or a failed stat leaves exists false, with size and time at 0.
    FileStamp stamp = {false, 0, 0};
    struct stat status;
    if (!path || stat(path, &status) != 0) return stamp;
    stamp.exists = true;
    stamp.size = static_cast<uint64_t>(status.st_size);
    stamp.write_time = static_cast<int64_t>(status.st_mtime);
    return stamp;
}
