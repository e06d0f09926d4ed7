#include "host/headless/headless_front_end.h"

#include <deque>
#include <iostream>

#include "host/session.h"

namespace vurmat::host {

namespace {

// Types the script's untimed keys one per wait; lets time pass to a timed key; never hangs.
class HeadlessLink final : public pc::HostLink {
 public:
  explicit HeadlessLink(const std::vector<pc::Key>& typed) : typed_(typed.begin(), typed.end()) {}

  void WaitingForKey(pc::Machine& machine) override {
    if (!typed_.empty()) {
      machine.PressKey(typed_.front());
      typed_.pop_front();
      return;
    }
    if (const auto next = machine.NextScheduledKeyNs()) {
      machine.AdvanceTo(*next);
      return;
    }
    throw HostStop{3, "vurmat: the program waits for a key and the --keys script has none left"};
  }

 private:
  std::deque<pc::Key> typed_;
};

}  // namespace

int RunHeadless(const Options& options) {
  Session session(options);
  HeadlessLink link(session.typed_keys());
  const int code = session.Run(link);
  std::cout << FinalTextScreen(session.machine()) << std::flush;
  return code;
}

}  // namespace vurmat::host
