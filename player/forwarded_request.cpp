/*
 * Turns a message from another instance into a ForwardedRequest, and a request into such a
 * message. Play, Quit and Library messages begin with a ForwardHeader holding the monitor and the
 * reply thread; Play follows it with a UTF-16 path and Library with a 32-bit page. The ANSI kind
 * is a byte path with no header. Each refusal names its problem, and a decoded path is malloc'd
 * and freed by free_forwarded_request.
 */
#include "player/forwarded_request.h"

#include <cstdlib>
#include <cstring>

#include "base/text_encoding.h"

// Every field besides the problem is neutral: Play, the Wallpapers page, zeros and no path.
static ForwardedRequest refused(const char* problem) {
    return ForwardedRequest{problem, PlayerAction::Play, LibraryPage::Wallpapers, 0, nullptr, false, 0};
}

// The whole size when there is no zero byte.
static size_t length_before_zero(const unsigned char* bytes, size_t size) {
    const void* zero = memchr(bytes, 0, size);
    return zero ? static_cast<size_t>(static_cast<const unsigned char*>(zero) - bytes) : size;
}

static ForwardedRequest decode_ansi_path(const unsigned char* bytes, size_t size) {
    ForwardedRequest request = refused(nullptr);
    request.path_is_ansi = true;
    // An empty payload is a Play request without a path and without a problem.
    if (!bytes || size == 0) return request;
    const size_t length = length_before_zero(bytes, size);
    // A refusal is a fresh record, so path_is_ansi goes back to false.
    if (length > kLongestForwardedPath) return refused("a path longer than 32767 characters");
    request.path = static_cast<char*>(malloc(length + 1));
    if (!request.path) return refused("no memory for the path");
    memcpy(request.path, bytes, length);
    request.path[length] = '\0';
    return request;
}

// UTF-16 units are copied out first: the payload need not be aligned.
static char* decode_wide_path(const unsigned char* bytes, size_t size, const char** problem) {
    // An odd last byte is dropped, so 7 bytes make 3 units. The added zero stops the scan at the
    // payload's end if no zero unit comes sooner.
    size_t count = size / sizeof(uint16_t);
    uint16_t* units = static_cast<uint16_t*>(malloc((count + 1) * sizeof(uint16_t)));
    if (!units) {
        *problem = "no memory for the path";
        return nullptr;
    }
    if (count > 0) memcpy(units, bytes, count * sizeof(uint16_t));
    units[count] = 0;
    size_t length = 0;
    while (units[length] != 0) ++length;
    char* path = nullptr;
    if (length > kLongestForwardedPath) {
        *problem = "a path longer than 32767 characters";
    } else if (length > 0) {
        path = utf8_from_utf16(units, length);
        if (!path) *problem = "no memory for the path";
    }
    free(units);
    return path;
}

// The page follows the header; anything after it is no part of the request.
static ForwardedRequest decode_library_page(const unsigned char* bytes, size_t size, ForwardedRequest request) {
    uint32_t page = 0;
    if (size < sizeof page) return refused("a Library request without its page");
    memcpy(&page, bytes, sizeof page);
    // Page 0 is Wallpapers and 1 Screensaver; any other value is refused.
    if (page > 1) return refused("an unknown page of the Library");
    request.action = PlayerAction::Library;
    request.library_page = page == 1 ? LibraryPage::Screensaver : LibraryPage::Wallpapers;
    return request;
}

ForwardedRequest decode_forwarded_request(uint64_t kind, const void* data, size_t size) {
    const unsigned char* bytes = static_cast<const unsigned char*>(data);
    // Null data reads as an empty payload, so only the ANSI kind can pass with it.
    if (!bytes) size = 0;
    if (kind == kForwardAnsiKind) return decode_ansi_path(bytes, size);
    if (kind != kForwardPlayKind && kind != kForwardQuitKind && kind != kForwardLibraryKind) {
        return refused("an unknown kind of request");
    }
    ForwardHeader header;
    if (size < sizeof header) return refused("a request shorter than its header");
    memcpy(&header, bytes, sizeof header);
    // Checked as unsigned before it becomes an int.
    if (header.monitor > static_cast<uint32_t>(kHighestMonitorNumber)) return refused("a monitor number above 64");

    ForwardedRequest request = refused(nullptr);
    request.monitor = static_cast<int>(header.monitor);
    request.reply_thread = header.reply_thread;
    if (kind == kForwardQuitKind) {
        request.action = PlayerAction::Quit;
        return request;
    }
    if (kind == kForwardLibraryKind) return decode_library_page(bytes + sizeof header, size - sizeof header, request);
    // A decoding problem lands in the request itself, beside a null path.
    request.path = decode_wide_path(bytes + sizeof header, size - sizeof header, &request.problem);
    return request;
}

void free_forwarded_request(ForwardedRequest* request) {
    free(request->path);
    request->path = nullptr;
}

// Quit sends the header alone. Play sends it followed by the path's units, so 5 units give the
// header's size plus 10 bytes. Library replaces that size with the header plus the 4-byte page.
// The result is null when the path cannot be converted or the payload allocated, and the caller
// frees it. The ANSI kind is never made here.
void* encode_forwarded_request(const PlayerArguments& arguments, uint32_t reply_thread, uint32_t* kind,
                               size_t* size) {
    const ForwardHeader header = {static_cast<uint32_t>(arguments.monitor), reply_thread};
    size_t units = 0;
    uint16_t* path = nullptr;
    if (arguments.action == PlayerAction::Play && arguments.path) {
        path = utf16_from_utf8(arguments.path, &units);
        if (!path) return nullptr;
    }
    *kind = arguments.action == PlayerAction::Quit ? kForwardQuitKind : kForwardPlayKind;
    *size = sizeof header + units * sizeof(uint16_t);
    const uint32_t page = arguments.library_page == LibraryPage::Screensaver ? 1 : 0;
    if (arguments.action == PlayerAction::Library) {
        *kind = kForwardLibraryKind;
        *size = sizeof header + sizeof page;
    }
    unsigned char* payload = static_cast<unsigned char*>(malloc(*size));
    if (payload) {
        memcpy(payload, &header, sizeof header);
        if (units > 0) memcpy(payload + sizeof header, path, units * sizeof(uint16_t));
        if (arguments.action == PlayerAction::Library) memcpy(payload + sizeof header, &page, sizeof page);
    }
    free(path);
    return payload;
}
