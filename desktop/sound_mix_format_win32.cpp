/*
 * Sorts a shared-mode mix format into 32-bit float or 16-bit PCM, taking an extensible format's
 * tag from its SubFormat, then turns a run of samples of that kind into floats; convert_samples
 * relies on the kind that sample_kind_of reported.
 */
#include "desktop/sound_mix_format_win32.h"

#include <cstring>

// The base of the format GUIDs that carry a format tag in their first part.
static const GUID kTagFormatBase = {0x00000000, 0x0000, 0x0010, {0x80, 0x00, 0x00, 0xaa, 0x00, 0x38, 0x9b, 0x71}};

bool sample_kind_of(const WAVEFORMATEX& format, SampleKind* kind) {
    WORD tag = format.wFormatTag;
    if (tag == WAVE_FORMAT_EXTENSIBLE) {
        // cbSize must count every byte the extensible struct adds, or SubFormat would be read
        // beyond the format.
        if (format.cbSize < sizeof(WAVEFORMATEXTENSIBLE) - sizeof(WAVEFORMATEX)) return false;
        const GUID& sub = reinterpret_cast<const WAVEFORMATEXTENSIBLE&>(format).SubFormat;
        GUID base = sub;
        base.Data1 = 0;
        // Only a SubFormat that equals kTagFormatBase outside Data1, and whose Data1 fits a 16-bit
        // tag, is read as a plain format tag.
        if (!IsEqualGUID(base, kTagFormatBase) || sub.Data1 > 0xffff) return false;
        tag = static_cast<WORD>(sub.Data1);
    }
    if (tag == WAVE_FORMAT_IEEE_FLOAT && format.wBitsPerSample == 32) {
        *kind = SampleKind::Float32;
        return true;
    }
    if (tag == WAVE_FORMAT_PCM && format.wBitsPerSample == 16) {
        *kind = SampleKind::Pcm16;
        return true;
    }
    return false;
}

void convert_samples(SampleKind kind, const BYTE* data, size_t first, size_t count, float* floats) {
    if (!data) {
        memset(floats, 0, count * sizeof *floats);
        return;
    }
    if (kind == SampleKind::Float32) {
        memcpy(floats, data + first * sizeof(float), count * sizeof(float));
        return;
    }
    for (size_t index = 0; index < count; ++index) {
        short sample = 0;
        // Copying through memcpy reads the sample whatever the alignment of data.
        memcpy(&sample, data + (first + index) * sizeof sample, sizeof sample);
        // Dividing by 32768 maps -32768 to -1.0 and 32767 to about 0.99997.
        floats[index] = sample / 32768.0f;
    }
}
