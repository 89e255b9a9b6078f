#pragma once
// What the player learned about compiling pass texts, known by a key of the
// exact texts a set compiles: those whose compile ended (built or not) need
// no check again, those whose compile did not end (or crashed) are not
// compiled again. Kept for the process's life, bounded; the texts whose
// compile ends also in a file, for the same driver only. Any thread.

#include <cstdint>

#include "shader/pass_set.h"

// Of every pass's assembled text, with its place: the same texts give the
// same key, a byte changed anywhere another.
uint64_t pass_texts_key(const PreparedPassSet& prepared);

enum class TextVerdict { Unknown, Ends, NeverEnds };
TextVerdict text_verdict(uint64_t key);
// A text known never to end stays so, whatever else was said of it.
void remember_text_verdict(uint64_t key, TextVerdict verdict);

// How many of each the memory holds at most; the oldest go first.
constexpr int kTextsKnownToEnd = 4096;
constexpr int kTextsKnownNeverToEnd = 256;

// Reads the texts known to end from `path` when it was written for the same
// `driver` (its vendor, renderer and version: an update may compile
// differently), and from now on adds each new one there. A file for another
// driver, or grown past twice the memory, is written anew. False (logged)
// when the file cannot be written.
bool keep_text_verdicts_in(const char* path, const char* driver);
