// Any byte string as a --keys script: parsed or refused, never a crash; a parsed script's
// key log parses back.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "host/key_script.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace vurmat;
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const host::KeyScriptResult r = host::ParseKeyScript(text);
  if (!r.error.empty()) return 0;
  std::vector<pc::LoggedKey> log;
  for (const host::TimedKey& k : r.script.timed) log.push_back({k.at_ns, k.key});
  const host::KeyScriptResult again = host::ParseKeyScript(host::FormatKeyLog(log, r.script.clock));
  if (!again.error.empty() || again.script.timed.size() != log.size()) std::abort();
  return 0;
}
