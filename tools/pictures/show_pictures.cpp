#include "show_pictures.h"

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
  if (x < 0 || y < 0 || x + image.width > kScreenWidth || y + image.height > kScreenHeight) {
    throw std::runtime_error(name + " does not fit the screen at its position");
  }
  return {std::move(name), std::move(image), true, x, y};
}

}  // namespace

std::vector<ShowPicture> DrawShowPictures(const FontFiles& fonts) {
  const OutlineFont text_font(fonts.text);
  const OutlineFont logo_font(fonts.logo);
  const OutlineFont title_font(fonts.title);
  std::vector<ShowPicture> pictures;
  pictures.push_back({"fontsih2.pcx", DrawFontSheet(text_font)});
  pictures.push_back({"tausta.pcx", DrawBackdrop()});
  pictures.push_back({"tyhja.pcx", DrawPlainBackground()});
  pictures.push_back(Overlay("1brxlogo.pcx", DrawLogo(logo_font), kLogoX, kLogoY));
  pictures.push_back(Overlay("1vurma.pcx", DrawTitle(title_font), kTitleX, kTitleY));
  pictures.push_back(Overlay("uusiakka.pcx", DrawSinger(), kSingerX, kSingerY));
  return pictures;
}

}  // namespace vurmat::pictures
