#include <algorithm>
#include <fstream>
#include <vector>

#include "gfx/picture.h"
#include "input_checks.h"
#include "pc/machine.h"
#include "runtime/context.h"
#include "runtime/exit.h"

namespace vurmat::checks {

namespace {

// A header, a marker byte and a palette.
constexpr size_t kFrameBytes = 128 + 1 + 768;

}  // namespace

CheckResult CheckPicture(std::span<const uint8_t> file) {
  // The decoder alone, into a block sized by the first byte.
  std::vector<uint8_t> pixels(file.empty() ? 0 : file[0]);
  if (gfx::DecodeRunLength(file, pixels) > pixels.size()) return {"", "decoded beyond the block"};
  {
    std::ofstream out(ScratchFolder() / "f.pcx", std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(file.data()),
              static_cast<std::streamsize>(file.size()));
  }
  return CheckPictureFile(ScratchFolder(), "f.pcx", file);
}

CheckResult CheckPictureFile(const std::filesystem::path& folder, std::string_view name,
                             std::span<const uint8_t> file) {
  // The whole loader, on a fresh machine (an error exit leaves its file open, as DOS would).
  CheckResult result;
  pc::MachineSettings settings;
  settings.dos_directory = folder;
  settings.cards.gus_port.reset();
  pc::Machine machine(settings);
  runtime::StartRuntime(machine);
  gfx::Picture picture;
  try {
    gfx::LoadPicture(name, picture);
    result.outcome =
        "loads " + std::to_string(picture.width) + "x" + std::to_string(picture.height);
    if (picture.pixels.size() != size_t{picture.width} * picture.height)
      result.fault = "pixel block not width x height";
    else if (file.size() < kFrameBytes)
      result.fault = "loaded a file without room for a palette";
    else if (!std::equal(picture.palette.begin(), picture.palette.end(), file.end() - 768))
      result.fault = "palette not the file's last 768 bytes";
  } catch (const runtime::ProgramExit& exit) {
    result.outcome = "error " + std::to_string(exit.code);
    if (exit.code != runtime::kErrorDiskRead && exit.code != runtime::kErrorHeapOverflow)
      result.fault = "ended with " + std::to_string(exit.code);
  }
  return result;
}

}  // namespace vurmat::checks
