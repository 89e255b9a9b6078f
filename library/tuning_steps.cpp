/*
 * Maps a declared parameter's value to and from slider positions, plus the Speed slider and colour
 * bytes. An int whose range spans at most 1000 slides in whole numbers, position equal to value;
 * anything else spreads its range over 1000 steps.
 */
#include "library/tuning_steps.h"

#include <cmath>

// For example, an int from 0 to 10 slides 0 to 10, while one from 0 to 5000 gets the thousand
// steps.
static bool whole_steps(const DeclaredParameter& parameter) {
    return parameter.type == ParameterType::Int && parameter.maximum - parameter.minimum <= kSliderSteps;
}

SliderRange slider_range(const DeclaredParameter& parameter) {
    if (whole_steps(parameter)) {
        return SliderRange{static_cast<int>(parameter.minimum), static_cast<int>(parameter.maximum)};
    }
    return SliderRange{0, kSliderSteps};
}

ParameterValue value_at_slider(const DeclaredParameter& parameter, int position) {
    ParameterValue value = parameter.default_value;
    if (whole_steps(parameter)) {
        value.number[0] = position;
    } else {
        // For example, 0 to 2 at position 250 gives 0.5; other channels keep the default, and the
        // clamp keeps the result in range.
        value.number[0] = parameter.minimum + (parameter.maximum - parameter.minimum) * position / kSliderSteps;
    }
    return clamped_parameter_value(parameter, value);
}

int slider_position(const DeclaredParameter& parameter, const ParameterValue& value) {
    const double number = value.number[0];
    if (whole_steps(parameter)) return static_cast<int>(std::lround(number));
    const double span = parameter.maximum - parameter.minimum;
    // An empty or reversed range has no steps to divide into.
    if (span <= 0.0) return 0;
    const long position = std::lround((number - parameter.minimum) / span * kSliderSteps);
    return static_cast<int>(position < 0 ? 0 : position > kSliderSteps ? kSliderSteps : position);
}

double speed_at_slider(int position) {
    if (position < 0) position = 0;
    if (position > kSpeedSteps) position = kSpeedSteps;
    // For example, 150 gives 1.5; positions outside 0..400 are held to its ends.
    return position / 100.0;
}

int speed_slider_position(double time_scale) {
    const long position = std::lround(time_scale * 100.0);
    return static_cast<int>(position < 0 ? 0 : position > kSpeedSteps ? kSpeedSteps : position);
}

void colour_bytes(const ParameterValue& value, unsigned char bytes[3]) {
    for (int channel = 0; channel < 3; ++channel) {
        double number = value.number[channel];
        // Channels are held to 0..1 first; 0.5 gives lround(127.5), that is 128.
        number = number < 0.0 ? 0.0 : number > 1.0 ? 1.0 : number;
        bytes[channel] = static_cast<unsigned char>(std::lround(number * 255.0));
    }
}

ParameterValue colour_of_bytes(unsigned char red, unsigned char green, unsigned char blue) {
    // Three decimals say every byte apart and read well in the file.
    const auto channel = [](unsigned char byte) { return std::round(byte / 255.0 * 1000.0) / 1000.0; };
    return ParameterValue{{channel(red), channel(green), channel(blue)}};
}
