#pragma once
// A set's declared settings reach its programs without a rebuild: each
// value goes to every pass's program that uses its uniform, and is there
// from the next draw on.

#include <GL/glew.h>

#include "shader/parameter_directives.h"
#include "shader/pass_layout.h"

void apply_parameter_value(const GLuint programs[kPassCount], const DeclaredParameter& parameter,
                           const ParameterValue& value);
// `values` holds one value per declared parameter, in the list's order.
void apply_parameter_values(const GLuint programs[kPassCount], const ParameterList& list,
                            const ParameterValue* values);
