// Any bytes as a picture file: loaded or ended with an exit code, never a store outside the
// pixel block or a read outside the data.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <span>
#include <string>
#include <vector>

#include "gfx/picture.h"
#include "pc/machine.h"
#include "runtime/context.h"
#include "runtime/exit.h"
#include "runtime/heap.h"

namespace {

std::filesystem::path Folder() {
  static const std::filesystem::path folder = [] {
    auto path =
        std::filesystem::temp_directory_path() / ("vurmat-pcx-fuzz-" + std::to_string(::getpid()));
    std::filesystem::create_directories(path);
    return path;
  }();
  return folder;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace vurmat;
  // The decoder alone, into a block sized by the first byte.
  const std::vector<uint8_t> bytes(data, data + size);
  std::vector<uint8_t> pixels(size > 0 ? data[0] : 0);
  if (gfx::DecodeRunLength(bytes, pixels) > pixels.size()) std::abort();

  // The whole loader, on a fresh machine (an error exit leaves its file open, as DOS would).
  {
    std::ofstream out(Folder() / "f.pcx", std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  }
  pc::MachineSettings settings;
  settings.dos_directory = Folder();
  pc::Machine machine(settings);
  runtime::StartRuntime(machine);
  gfx::Picture picture;
  try {
    gfx::LoadPicture("f.pcx", picture);
    if (picture.pixels.size() != size_t{picture.width} * picture.height) std::abort();
  } catch (const runtime::ProgramExit& exit) {
    if (exit.code != 100 && exit.code != 203) std::abort();  // a short file, a block too large
  }
  return 0;
}
