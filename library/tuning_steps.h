#pragma once
// A set's settings on the Library's controls: a slider's positions for a
// float or an int, the Speed slider's for the pace of time, a colour's
// bytes for the system's colour dialog.

#include "shader/parameter_directives.h"

struct SliderRange {
    int low;
    int high;
};

// A float gets a thousand steps across its range; an int a step a whole
// number, or a thousand steps when its range is wider than that.
constexpr int kSliderSteps = 1000;
SliderRange slider_range(const DeclaredParameter& parameter);
// The value at a position, within the range (an int whole).
ParameterValue value_at_slider(const DeclaredParameter& parameter, int position);
// The position nearest a value.
int slider_position(const DeclaredParameter& parameter, const ParameterValue& value);

// Speed: 0 to 4 in hundredths.
constexpr int kSpeedSteps = 400;
double speed_at_slider(int position);
int speed_slider_position(double time_scale);

// A colour's channels as bytes, and back.
void colour_bytes(const ParameterValue& value, unsigned char bytes[3]);
ParameterValue colour_of_bytes(unsigned char red, unsigned char green, unsigned char blue);
