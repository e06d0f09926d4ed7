// make_pictures: draws the six pictures of the show and writes them as PCX files.
//
//   make_pictures OUT_DIR [--preview DIR] [--rgb DIR]
//
// --preview writes PNG previews; --rgb writes each picture's pixels as raw 8-bit RGB from its
// palette (NAME.rgb), for comparison with another PCX reader.
#include <cstdio>
#include <exception>
#include <fstream>
#include <string>
#include <vector>

#include "backdrops.h"
#include "pcx_writer.h"
#include "preview.h"
#include "show_palette.h"
#include "show_pictures.h"

namespace {

using namespace vurmat::pictures;  // NOLINT

// All pictures' pixel blocks and the back buffer must leave most of a DOS machine's heap free.
constexpr size_t kBackBufferBytes = 64000;
constexpr size_t kPictureBudgetBytes = 300000;

void WriteFile(const std::string& path, const std::vector<uint8_t>& bytes) {
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
  if (!out) throw std::runtime_error("cannot write " + path);
}

int Run(int argc, char** argv) {
  std::string out_dir;
  std::string preview_dir;
  std::string rgb_dir;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if ((arg == "--preview" || arg == "--rgb") && i + 1 < argc) {
      (arg == "--preview" ? preview_dir : rgb_dir) = argv[++i];
    } else if (out_dir.empty() && !arg.starts_with("--")) {
      out_dir = arg;
    } else {
      out_dir.clear();
      break;
    }
  }
  if (out_dir.empty()) {
    std::fprintf(stderr, "usage: make_pictures OUT_DIR [--preview DIR] [--rgb DIR]\n");
    return 2;
  }

  const FontFiles fonts{VURMAT_SLIDE_FONT, VURMAT_LOGO_FONT, VURMAT_TITLE_FONT};
  const std::vector<ShowPicture> pictures = DrawShowPictures(fonts);
  const std::array<uint8_t, 768> palette = ShowPalette();

  size_t total_bytes = kBackBufferBytes;
  for (const ShowPicture& picture : pictures) {
    const std::vector<uint8_t> file = EncodePcx(picture.image, palette);
    WriteFile(out_dir + "/" + picture.file_name, file);
    total_bytes += picture.image.pixels.size();
    std::printf("%-13s %3d x %3d  pixels %5zu  run-length data %5zu  file %5zu\n",
                picture.file_name.c_str(), picture.image.width, picture.image.height,
                picture.image.pixels.size(), file.size() - kPcxFrameBytes, file.size());
    if (!rgb_dir.empty()) {
      const std::string stem = picture.file_name.substr(0, picture.file_name.find('.'));
      WriteFile(rgb_dir + "/" + stem + ".rgb", PaletteRgb(picture.image, palette));
    }
  }
  std::printf("pixels of all pictures and the back buffer: %zu bytes\n", total_bytes);
  if (total_bytes >= kPictureBudgetBytes) {
    throw std::runtime_error("pictures exceed their memory budget");
  }
  if (!preview_dir.empty()) WritePreviews(preview_dir, pictures, palette);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  try {
    return Run(argc, argv);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "make_pictures: %s\n", e.what());
    return 1;
  }
}
