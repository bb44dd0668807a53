/*
 * Pulls bytes into the caller's buffer until the first end or error, after which the source is not
 * asked again.
 */
#include "reading/input/input.hpp"

namespace tbx2glossary::detail {

std::size_t pullInput(Input& input, char* buffer, std::size_t capacity) {
  if (input.ended)
    return 0;
  const Pulled pulled = input.source.pull(input.source.context, buffer, capacity);
  // An error outweighs bytes: those that came with it are neither counted nor reported.
  if (pulled.error != 0 || pulled.bytes == 0) {
    input.ended = true;
    input.error = pulled.error;
    return 0;
  }
  input.read += pulled.bytes;
  if (input.progress && *input.progress)
    (*input.progress)(input.read);
  return pulled.bytes;
}

} // namespace tbx2glossary::detail
