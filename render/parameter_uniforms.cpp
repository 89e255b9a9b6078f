/*
 * Writes declared setting values into linked programs with glProgramUniform calls, so no program
 * needs to be bound first. apply_parameter_values walks the list together with its parallel values
 * array, apply_parameter_value visits each pass that has a program, and set_uniform looks up the
 * name and writes the value according to the declared type.
 */
#include "render/parameter_uniforms.h"

// A program that does not read the uniform has no location for it: a pass
// that never uses the setting is left alone.
static void set_uniform(GLuint program, const DeclaredParameter& parameter, const ParameterValue& value) {
    const GLint location = glGetUniformLocation(program, parameter.name);
    if (location < 0) return;
    switch (parameter.type) {
        case ParameterType::Float:
            glProgramUniform1f(program, location, static_cast<GLfloat>(value.number[0]));
            break;
        case ParameterType::Int:
        case ParameterType::Bool:
            // The number is truncated toward zero, so 0.9 arrives as 0, which is false for a Bool.
            glProgramUniform1i(program, location, static_cast<GLint>(value.number[0]));
            break;
        case ParameterType::Color:
            // Color sends the first three numbers as a vec3, while the other types use only the
            // first number.
            glProgramUniform3f(program, location, static_cast<GLfloat>(value.number[0]),
                               static_cast<GLfloat>(value.number[1]), static_cast<GLfloat>(value.number[2]));
            break;
    }
}

void apply_parameter_value(const GLuint programs[kPassCount], const DeclaredParameter& parameter,
                           const ParameterValue& value) {
    for (int pass = 0; pass < kPassCount; ++pass) {
        // A pass whose program is 0 is skipped, and the name is looked up again for each program
        // because every program has its own locations.
        if (programs[pass]) set_uniform(programs[pass], parameter, value);
    }
}

void apply_parameter_values(const GLuint programs[kPassCount], const ParameterList& list,
                            const ParameterValue* values) {
    for (int index = 0; index < list.count; ++index) apply_parameter_value(programs, list.items[index], values[index]);
}
