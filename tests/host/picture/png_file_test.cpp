/*
 * Writes small images into a scratch folder and checks what comes back, through ReadPng for RGB
 * and through libpng directly for a palette image. The fixture gives each test an empty folder and
 * removes it afterwards. The last test covers the refusal to replace an existing file.
 */
#include "host/picture/png_file.h"

#include <gtest/gtest.h>
#include <png.h>

#include <filesystem>
#include <fstream>

namespace vurmat::host::picture {
namespace {

class PngFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The test's name is part of the path, so two tests of this fixture do not share a folder.
    dir_ = std::filesystem::temp_directory_path() /
           ("vurmat_png_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
            "_" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // A run that was cut short can leave its folder behind, so it is cleared before use.
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_);
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }
  std::filesystem::path dir_;
};

TEST_F(PngFileTest, RgbRoundTrip) {
  // Width and height differ and the colours depend on x and y, so swapped axes would show.
  RgbImage image(7, 3);
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 7; ++x)
      image.Set(x, y, Rgb{static_cast<uint8_t>(x * 36), static_cast<uint8_t>(y * 100), 7});
  std::string error;
  ASSERT_TRUE(WritePng(dir_ / "a.png", image, &error)) << error;
  const auto back = ReadPng(dir_ / "a.png", &error);
  ASSERT_TRUE(back) << error;
  EXPECT_EQ(*back, image);
}

TEST_F(PngFileTest, IndexedKeepsIndicesAndPalette) {
  IndexedImage image;
  image.width = 4;
  image.height = 2;
  image.indices = {0, 1, 2, 255, 255, 2, 1, 0};
  for (int i = 0; i < 256; ++i)
    image.palette[i] = Rgb{static_cast<uint8_t>(i), 0, static_cast<uint8_t>(255 - i)};
  std::string error;
  const auto path = dir_ / "i.png";
  ASSERT_TRUE(WriteIndexedPng(path, image, &error)) << error;
  // Read it back as the palette image it is.
  png_image png{};
  // libpng checks this field and refuses the read if it does not match.
  png.version = PNG_IMAGE_VERSION;
  ASSERT_TRUE(png_image_begin_read_from_file(&png, path.c_str()));
  EXPECT_TRUE(png.format & PNG_FORMAT_FLAG_COLORMAP);
  EXPECT_EQ(png.colormap_entries, 256u);
  // This asks for three bytes per palette entry, the size that colormap is given.
  png.format = PNG_FORMAT_RGB_COLORMAP;
  std::vector<uint8_t> indices(8);
  std::vector<uint8_t> colormap(256 * 3);
  // The 4 is the row stride in bytes, one per pixel.
  ASSERT_TRUE(png_image_finish_read(&png, nullptr, indices.data(), 4, colormap.data()));
  EXPECT_EQ(indices, image.indices);
  // Entry 200 was written as red 200 and blue 255 - 200 = 55.
  EXPECT_EQ(colormap[200 * 3], 200);
  EXPECT_EQ(colormap[200 * 3 + 2], 55);
}

TEST_F(PngFileTest, NeverOverwriteLeavesAnExistingFileAlone) {
  const auto path = dir_ / "taken.png";
  { std::ofstream(path) << "mine"; }
  std::string error;
  EXPECT_FALSE(WritePng(path, RgbImage(2, 2), &error, Overwrite::kNever));
  EXPECT_NE(error.find("taken.png"), std::string::npos);
  std::ifstream in(path);
  std::string content;
  in >> content;
  EXPECT_EQ(content, "mine");
  EXPECT_TRUE(WritePng(path, RgbImage(2, 2), &error, Overwrite::kAllow));
  EXPECT_FALSE(ReadPng(dir_ / "missing.png", &error));
}

}  // namespace
}  // namespace vurmat::host::picture
