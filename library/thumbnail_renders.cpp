/*
 * Makes one picture of a set, or says why there is none. produce_thumbnail first derives a key
 * from the set's file stamps, its values, the size and the moment. A tile already showing that key
 * gets Unchanged; otherwise the cache folder is asked for a kept PNG, a kept error text or a slow
 * mark, in that order. Only when none is there does render start the tool as a child process and
 * poll it until it exits, the stop flag holds or the limit passes. By the outcome it then keeps a
 * PNG, a .txt error or a .slow mark, and removes the tool's output file and its unfinished picture
 * before returning.
 */
#include "library/thumbnail_renders.h"

#include <stb_image.h>

#include <chrono>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "base/child_process.h"
#include "base/file_access.h"
#include "base/log.h"
#include "library/thumbnail_keys.h"
#include "player/reload_watch.h"
#include "player/set_tuning.h"
#include "shader/pass_set.h"

// The tool's exit code for a set that does not build.
static const unsigned kToolSetDoesNotBuild = 1;
// A picture is background work: a renderer that draws on the processor
// (Mesa's llvmpipe, where there is no graphics driver) gets one thread for
// it, and the player keeps the others. Other drivers read no such name.
static const char* const kRenderSettings[] = {"LP_NUM_THREADS=1", nullptr};
// How often a running tool is looked at for the stop.
static const int kLookEveryMs = 50;

// Only differences of this clock are used, for the deadline and the render's time, so its starting
// point does not matter.
static double now_ms() {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

static char* copy_text(const std::string& text) { return strdup(text.c_str()); }

// Blanks come off both ends; a line of blanks alone gives "".
static std::string trimmed(const std::string& line) {
    size_t start = 0;
    size_t end = line.size();
    while (start < end && isspace(static_cast<unsigned char>(line[start]))) ++start;
    while (end > start && isspace(static_cast<unsigned char>(line[end - 1]))) --end;
    return line.substr(start, end - start);
}

// Only the line is lowered, so `word` must already be lower case; it matches anywhere, so
// "linking" or "Linker" counts as "link".
static bool contains_word(const std::string& line, const char* word) {
    std::string lower;
    for (char c : line) lower += static_cast<char>(tolower(static_cast<unsigned char>(c)));
    return lower.find(word) != std::string::npos;
}

// The pass a build reports before its messages: "... build shader part:Main".
static const char kPartMark[] = "build shader part:";
// A prefix some lines carry before the message; it is cut off, so the rest of the line must still
// say "error" to be taken.
static const char kCompileLabel[] = "Compile Error:";

// Walks the output line by line, remembering the latest part mark. Lines that name the linker are
// skipped, and the first line that still says "error" is returned with that part in front. For
// example, "build shader part:Main" followed by "Compile Error: 0(12) : error C0000: syntax" gives
// "Main: 0(12) : error C0000: syntax". Without any part mark the message comes back bare.
std::string first_compiler_error(const char* output) {
    if (!output) return std::string();
    std::string part;
    const char* at = output;
    while (*at) {
        const char* end = strchr(at, '\n');
        const std::string line = end ? std::string(at, static_cast<size_t>(end - at)) : std::string(at);
        // Past the newline, or onto the closing zero when the last line has none, which ends the
        // loop.
        at = end ? end + 1 : at + line.size();
        const size_t mark = line.find(kPartMark);
        if (mark != std::string::npos) {
            part = trimmed(line.substr(mark + strlen(kPartMark)));
            continue;
        }
        // The linker's complaint only repeats that a stage did not compile.
        if (contains_word(line, "link")) continue;
        std::string message = trimmed(line);
        if (message.compare(0, strlen(kCompileLabel), kCompileLabel) == 0) {
            message = trimmed(message.substr(strlen(kCompileLabel)));
        }
        if (message.empty() || !contains_word(message, "error")) continue;
        return part.empty() ? message : part + ": " + message;
    }
    return std::string();
}

// The tool's own last word ("lumenfold-render: ... does not build"), for a
// set that failed without a compiler's message (a Main file that is gone).
static std::string last_tool_line(const char* output) {
    std::string last;
    // Null output reads as empty and gives "".
    const char* at = output ? output : "";
    while (*at) {
        const char* end = strchr(at, '\n');
        const std::string line = trimmed(end ? std::string(at, static_cast<size_t>(end - at)) : std::string(at));
        at = end ? end + 1 : at + strlen(at);
        // Each later line with the prefix replaces the one before, so the last one wins.
        if (line.compare(0, strlen("lumenfold-render:"), "lumenfold-render:") == 0) last = line;
    }
    return last;
}

// The text each_set_setting's callback adds to, handed through its `user` pointer.
struct SectionLines {
    std::string text;
};

// Each pair becomes "key=value" and a newline; a null value is written as nothing after the '='.
static void take_section_line(const char* key, const char* value, void* user) {
    SectionLines* lines = static_cast<SectionLines*>(user);
    lines->text += key;
    lines->text += '=';
    lines->text += value ? value : "";
    lines->text += '\n';
}

// A null path reads the built-in set's section with a null full path. A path whose full path
// cannot be had gives "" without reading the store. free takes the null in both cases.
std::string thumbnail_values_text(const SettingsStore& store, const char* path) {
    char* full = path ? full_path_of(path) : nullptr;
    SectionLines lines;
    if (!path || full) each_set_setting(store, full, take_section_line, &lines);
    free(full);
    return lines.text;
}

// The speed and mouse settings always pass; any other name only while the set still declares it.
static bool is_own_setting(const ParameterList& declared, const std::string& name) {
    return name == kTimeScaleName || name == kMouseName || find_parameter(declared, name.c_str()) >= 0;
}

// The order is: the set's path (left out for the built-in set), -o and the output, --size, --time,
// --fps, then one --parameter per kept line, passed whole as "name=value". For example, 320 by 180
// at 2.5 s and 30 fps gives "320x180", "2.5" and "30". A line without '=' is skipped.
std::vector<std::string> thumbnail_tool_arguments(const ThumbnailPlace& place, const ThumbnailOrder& order,
                                                  const ParameterList& declared, const char* output_path) {
    std::vector<std::string> arguments;
    if (order.path) arguments.push_back(order.path);
    char number[64];
    arguments.push_back("-o");
    arguments.push_back(output_path);
    arguments.push_back("--size");
    snprintf(number, sizeof number, "%dx%d", order.width, order.height);
    arguments.push_back(number);
    arguments.push_back("--time");
    snprintf(number, sizeof number, "%g", place.seconds);
    arguments.push_back(number);
    arguments.push_back("--fps");
    snprintf(number, sizeof number, "%d", place.frames_per_second);
    arguments.push_back(number);
    const char* at = order.values_text ? order.values_text : "";
    while (*at) {
        const char* end = strchr(at, '\n');
        const std::string line = end ? std::string(at, static_cast<size_t>(end - at)) : std::string(at);
        at = end ? end + 1 : at + line.size();
        const size_t equals = line.find('=');
        if (equals == std::string::npos || !is_own_setting(declared, line.substr(0, equals))) continue;
        arguments.push_back("--parameter");
        arguments.push_back(line);
    }
    return arguments;
}

// Swaps the last four characters of the key's file name, taken as ".png", for `ending`, and joins
// the result to the folder. The separator is a backslash when the folder holds one, else '/', and
// none is added when the folder already ends in one. For example, a folder of "C:\cache" gives
// "C:\cache\" followed by the name.
static std::string cache_file(const ThumbnailPlace& place, uint64_t key, const char* ending) {
    std::string name = thumbnail_file_name(key).text;
    name.replace(name.size() - strlen(".png"), std::string::npos, ending);
    const char* folder = place.cache_folder;
    const size_t length = strlen(folder);
    const bool separated = length > 0 && (folder[length - 1] == '\\' || folder[length - 1] == '/');
    const char separator = strchr(folder, '\\') ? '\\' : '/';
    return std::string(folder) + (separated ? "" : std::string(1, separator)) + name;
}

// An empty message is stored as null, so free_thumbnail_picture may be called on the result either
// way.
static ThumbnailPicture outcome_only(ThumbnailOutcome outcome, uint64_t key, const std::string& message) {
    ThumbnailPicture picture = {};
    picture.outcome = outcome;
    picture.key = key;
    picture.message = message.empty() ? nullptr : copy_text(message);
    return picture;
}

// The PNG as the rows a DIB section takes; the picture is opaque on the
// desktop, so it is in the tile.
static bool read_picture(const std::string& file, ThumbnailPicture* picture) {
    // stb takes the length as an int, so a file above its largest value is refused. Four
    // components are asked for whatever the file holds, and each pixel is stored as blue, green,
    // red and 255. When the copy cannot be allocated, pixels stay null and false comes back.
    size_t size = 0;
    char* bytes = read_whole_file(file.c_str(), &size);
    if (!bytes || size > 0x7FFFFFFF) {
        free(bytes);
        return false;
    }
    // The loop's thread may flip its own images meanwhile: this thread's
    // choice is its own.
    stbi_set_flip_vertically_on_load_thread(0);
    int width = 0;
    int height = 0;
    int components = 0;
    stbi_uc* rgba = stbi_load_from_memory(reinterpret_cast<const stbi_uc*>(bytes), static_cast<int>(size), &width,
                                          &height, &components, 4);
    free(bytes);
    if (!rgba) return false;
    // Counted in size_t, so the product does not overflow an int.
    const size_t count = static_cast<size_t>(width) * static_cast<size_t>(height);
    picture->pixels = static_cast<unsigned char*>(malloc(count * 4));
    if (picture->pixels) {
        for (size_t index = 0; index < count; ++index) {
            picture->pixels[4 * index + 0] = rgba[4 * index + 2];
            picture->pixels[4 * index + 1] = rgba[4 * index + 1];
            picture->pixels[4 * index + 2] = rgba[4 * index + 0];
            picture->pixels[4 * index + 3] = 255;
        }
        picture->width = width;
        picture->height = height;
    }
    stbi_image_free(rgba);
    return picture->pixels != nullptr;
}

// Writes beside the file first and renames it into place, so a reader finds either nothing or the
// whole text. The .part is removed after a failed write or rename; a failed open writes nothing at
// all.
static void write_text_file(const std::string& file, const std::string& text) {
    const std::string partial = file + ".part";
    FILE* out = open_file(partial.c_str(), "wb");
    if (!out) return;
    const bool written = fwrite(text.data(), 1, text.size(), out) == text.size();
    if (fclose(out) == 0 && written) rename_file(partial.c_str(), file.c_str());
    remove_file(partial.c_str());
}

// What the set's kept files say, when one of them is there.
static bool kept(const ThumbnailPlace& place, uint64_t key, ThumbnailPicture* picture) {
    // A PNG that is there but cannot be read falls through to the error text and then the slow
    // mark. The error file's text becomes the picture's message and is freed with it. When none of
    // the three is there, false sends the caller on to render.
    const std::string png = cache_file(place, key, ".png");
    if (file_exists(png.c_str()) && read_picture(png, picture)) return true;
    char* error = read_whole_file(cache_file(place, key, ".txt").c_str());
    if (error) {
        picture->outcome = ThumbnailOutcome::Broken;
        picture->message = error;
        return true;
    }
    if (!file_exists(cache_file(place, key, ".slow").c_str())) return false;
    picture->outcome = ThumbnailOutcome::TooSlow;
    return true;
}

// `error` means something only when `started` is false. `stopped` and `too_slow` say why polling
// ended, and `status` is the last state the wait read.
struct ToolRun {
    ChildStatus status;
    bool stopped;
    bool too_slow;
    bool started;
    unsigned long error;
};

// argv points into `arguments`, which must live until the call returns. Each wait lasts up to 50
// ms, so a limit of 10000 ms means about 200 looks. State is checked before the stop and the
// deadline, so a tool that ends within its last wait counts as ended. end_child_process runs on
// every path once the tool has started.
static ToolRun run_tool(const ThumbnailPlace& place, const std::vector<std::string>& arguments,
                        const std::string& output_file, const std::atomic<bool>* stop) {
    std::vector<const char*> argv;
    for (const std::string& argument : arguments) argv.push_back(argument.c_str());
    argv.push_back(nullptr);
    ToolRun run = {};
    ChildProcess child = {0};
    run.started = start_child_process_writing(&child, place.render_tool, argv.data(), output_file.c_str(),
                                              kRenderSettings, &run.error);
    if (!run.started) return run;
    const double deadline = now_ms() + place.limit_ms;
    for (;;) {
        run.status = wait_for_child_process(&child, kLookEveryMs);
        if (run.status.state != ChildState::Running) break;
        run.stopped = stop && stop->load(std::memory_order_acquire);
        run.too_slow = now_ms() >= deadline;
        if (run.stopped || run.too_slow) break;
    }
    end_child_process(&child);
    return run;
}

// The name used for a set in the log.
static const char* shown_name(const char* path) { return path ? path : "the built-in set"; }

// Every branch sets `rendered` and the time taken. A stopped run keeps nothing, so the next order
// renders again. Only a clean exit, a successful rename and a readable picture give Picture. A run
// that exits with 0 but whose picture cannot be moved or read reaches the last branch, with "code
// 0" in its message. Exit code 1 makes the set Broken and keeps its error as .txt.
static ThumbnailPicture render(const ThumbnailPlace& place, const ThumbnailOrder& order, uint64_t key,
                               const std::atomic<bool>* stop) {
    ParameterList declared;
    read_declared_parameters(order.path, &declared);
    const std::string rendering = cache_file(place, key, ".rendering.png");
    const std::string said = cache_file(place, key, ".log");
    const std::vector<std::string> arguments = thumbnail_tool_arguments(place, order, declared, rendering.c_str());
    const double started = now_ms();
    const ToolRun run = run_tool(place, arguments, said, stop);
    const double ms = now_ms() - started;
    char* output = read_whole_file(said.c_str());
    remove_file(said.c_str());
    // Starts as NotRendered with no message; each branch below overwrites only what it decides.
    ThumbnailPicture picture = outcome_only(ThumbnailOutcome::NotRendered, key, "");
    picture.rendered = true;
    picture.ms = ms;
    const std::string png = cache_file(place, key, ".png");
    if (!run.started) {
        picture.message = copy_text("lumenfold-render cannot be started (error " + std::to_string(run.error) + ")");
    } else if (run.stopped) {
        picture.message = copy_text("the Library closed");
    } else if (run.too_slow) {
        picture.outcome = ThumbnailOutcome::TooSlow;
        write_text_file(cache_file(place, key, ".slow"), std::to_string(place.limit_ms) + " ms");
        log_message("library: the picture of %s took longer than %d s; its tile shows a placeholder",
                    outside_text(shown_name(order.path)).text, place.limit_ms / 1000);
    } else if (run.status.state == ChildState::Exited && run.status.code == 0 &&
               rename_file(rendering.c_str(), png.c_str()) && read_picture(png, &picture)) {
        picture.outcome = ThumbnailOutcome::Picture;
        log_message("library: rendered %s in %.0f ms", outside_text(shown_name(order.path)).text, ms);
    } else if (run.status.state == ChildState::Exited && run.status.code == kToolSetDoesNotBuild) {
        std::string error = first_compiler_error(output);
        // No compiler line means the tool's own last word, then a plain text, so a Broken set
        // always has a message.
        if (error.empty()) error = last_tool_line(output);
        if (error.empty()) error = "it does not build";
        picture.outcome = ThumbnailOutcome::Broken;
        picture.message = copy_text(error);
        write_text_file(cache_file(place, key, ".txt"), error);
        log_message("library: %s does not build: %s", outside_text(shown_name(order.path)).text,
                    outside_text(error.c_str()).text);
    } else {
        picture.message = copy_text("lumenfold-render ended with code " + std::to_string(run.status.code));
        log_message("library: the picture of %s was not rendered: %s", outside_text(shown_name(order.path)).text,
                    picture.message);
    }
    free(output);
    // Gone already after a successful rename; otherwise this clears what the tool left.
    remove_file(rendering.c_str());
    return picture;
}

// A set with a path stamps kPassCount + 1 files and the built-in set none, so a change to any
// stamped file or to the values gives a new key. The kept check may fill pixels or a message
// before failing, which is why the picture is freed before going on. A set whose first stamped
// file is gone is not handed to the tool, and nothing is kept for it.
ThumbnailPicture produce_thumbnail(const ThumbnailPlace& place, const ThumbnailOrder& order,
                                   const std::atomic<bool>* stop) {
    const PassSetStamps stamps = read_pass_set_stamps(order.path);
    const ThumbnailSubject subject = {order.path,  stamps.files, order.path ? kPassCount + 1 : 0,
                                      order.values_text, order.width, order.height, place.seconds};
    const uint64_t key = thumbnail_key(subject);
    if (order.shown_key == key) return outcome_only(ThumbnailOutcome::Unchanged, key, "");
    ThumbnailPicture picture = outcome_only(ThumbnailOutcome::Picture, key, "");
    if (kept(place, key, &picture)) return picture;
    free_thumbnail_picture(&picture);
    if (order.path && !stamps.files[0].exists) {
        return outcome_only(ThumbnailOutcome::NotRendered, key, "its Main file is gone");
    }
    return render(place, order, key, stop);
}

// Nulls the pointers after freeing, so a second call frees nothing twice.
void free_thumbnail_picture(ThumbnailPicture* picture) {
    free(picture->pixels);
    free(picture->message);
    picture->pixels = nullptr;
    picture->message = nullptr;
}
