// Any text as a number: a value or an error position inside the text, never a crash.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "runtime/strings.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace vurmat::runtime;
  const ShortString s(std::string_view(reinterpret_cast<const char*>(data), size));
  const ParsedInteger p = ParseInteger(s);
  if (p.error_position < 0 || p.error_position > s.length() + 1) std::abort();
  (void)FindSubstring(ShortString(s.bytes().substr(0, s.length() / 2)), s);
  return 0;
}
