#pragma once

#include <span>

// Replaces every escape of a lone UTF-16 surrogate in JSON text (a high one not followed by a
// low one, a low one not preceded by a high one) with the escape of U+FFFD, in place; escaped
// pairs stay as they are. A web view hands such a string (one cut inside an emoji, say) to native
// code with U+FFFD in its place, and the parser refuses the escapes.
void replaceLoneSurrogateEscapes(std::span<char> jsonText);
