/*
 * Checks the key script parser and the terminal key decoder by reaching the same answer in two
 * ways. A script that parses is written as a key log and parsed again, and the numbers of keys are
 * compared; terminal bytes are decoded whole, then in pieces, and the keys themselves are
 * compared. A refused script is a valid outcome, not a fault.
 */
#include <vector>

#include "host/key_script.h"
#include "host/terminal/terminal_keys.h"
#include "input_checks.h"

namespace vurmat::checks {

CheckResult CheckKeyScript(std::string_view text) {
  const host::KeyScriptResult r = host::ParseKeyScript(text);
  if (!r.error.empty()) return {"refused", ""};
  std::vector<pc::LoggedKey> log;
  for (const host::TimedKey& k : r.script.timed) log.push_back({k.at_ns, k.key});
  const std::string written = host::FormatKeyLog(log, r.script.clock);
  const host::KeyScriptResult again = host::ParseKeyScript(written);
  if (!again.error.empty()) return {"parses", "its key log is refused: " + again.error};
  if (again.script.timed.size() != log.size()) return {"parses", "its key log lost keys"};
  return {"parses", ""};
}

CheckResult CheckTerminalInput(std::span<const uint8_t> bytes) {
  if (bytes.empty()) return {"keys 0", ""};
  // The first byte sets the read size, 1 to 8: 10 gives 10 % 8 + 1 = 3, so ten bytes after it
  // arrive as 3, 3, 3 and 1.
  const size_t piece = size_t{bytes[0]} % 8 + 1;
  const std::string sent(reinterpret_cast<const char*>(bytes.data() + 1), bytes.size() - 1);

  std::string whole = sent;
  const std::vector<pc::Key> expected = host::DecodeTerminalKeys(whole, true);
  CheckResult result{"keys " + std::to_string(expected.size()), ""};
  if (!whole.empty()) result.fault = "bytes left after a flush";

  std::string pending;
  std::vector<pc::Key> keys;
  for (size_t at = 0; at < sent.size(); at += piece) {
    pending.append(sent, at, piece);
    // Bytes the decoder leaves in pending stay in front of the next piece; the flush comes only
    // after the last one.
    const std::vector<pc::Key> got = host::DecodeTerminalKeys(pending, false);
    keys.insert(keys.end(), got.begin(), got.end());
  }
  const std::vector<pc::Key> rest = host::DecodeTerminalKeys(pending, true);
  keys.insert(keys.end(), rest.begin(), rest.end());
  if (!pending.empty()) result.fault = "bytes left after a flush";
  if (keys != expected)
    result.fault = "reads of " + std::to_string(piece) + " bytes give " +
                   std::to_string(keys.size()) + " keys, not the same as all at once";
  return result;
}

}  // namespace vurmat::checks
