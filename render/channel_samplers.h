#pragma once
// The sampler options channel directives give: a sampler object on every
// unit whose directive had options, the images read in their file's row
// order (vflip=false), and buffers read with mipmaps (filter=mipmap), whose
// mipmapped copies are made anew after each draw of the buffer. Samplers and
// copies belong to a playing set; the unflipped images are shared.

#include <GL/glew.h>

#include "render/playing_set_record.h"


// At an install, after the set's channels were filled: the options of every
// unit.
void use_channel_sampling(PlayingSet* set, const ChannelSampling sampling[kChannelBindingCount]);

// After the set's units were bound: binds the sampler objects and puts the
// unflipped images and mipmapped buffers on the units that ask for them.
void bind_channel_samplers(PlayingSet* set);

// After buffer `index` was drawn: its mipmapped copy, if any, follows.
void refresh_buffer_mipmaps(PlayingSet* set, int index);

// The set's samplers and copies.
void delete_channel_samplers(PlayingSet* set);
