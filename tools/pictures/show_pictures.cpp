/*
 * Collects the show's pictures under their file names. Backgrounds and the font sheet go in with
 * default placement, while Overlay checks and records the position of the rest. Any failure
 * throws, so a caller never gets a partial list.
 */
#include "show_pictures.h"

#include <fstream>
#include <sstream>
#include <stdexcept>

#include "backdrops.h"
#include "font_sheet.h"
#include "logo.h"
#include "outline_font.h"
#include "singer.h"
#include "title.h"

namespace vurmat::pictures {
namespace {

ShowPicture Overlay(std::string name, IndexedImage image, int x, int y) {
  // Touching the screen's edge is allowed. The check runs before name and image are moved from.
  if (x < 0 || y < 0 || x + image.width > kScreenWidth || y + image.height > kScreenHeight) {
    throw std::runtime_error(name + " does not fit the screen at its position");
  }
  return {std::move(name), std::move(image), true, x, y};
}

std::string ReadText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  // A file that cannot be opened fails here, but an empty one returns an empty string.
  if (!in) throw std::runtime_error("cannot read " + path);
  return text.str();
}

}  // namespace

std::vector<ShowPicture> DrawShowPictures(const FontFiles& fonts) {
  const OutlineFont logo_font(fonts.logo);
  const OutlineFont title_font(fonts.title);
  std::vector<ShowPicture> pictures;
  pictures.push_back({"fontsih2.pcx", DrawFontSheet(ReadText(fonts.slide))});
  pictures.push_back({"tausta.pcx", DrawBackdrop()});
  pictures.push_back({"tyhja.pcx", DrawPlainBackground()});
  pictures.push_back(Overlay("1brxlogo.pcx", DrawLogo(logo_font), kLogoX, kLogoY));
  pictures.push_back(Overlay("1vurma.pcx", DrawTitle(title_font), kTitleX, kTitleY));
  pictures.push_back(Overlay("uusiakka.pcx", DrawSinger(), kSingerX, kSingerY));
  return pictures;
}

}  // namespace vurmat::pictures
