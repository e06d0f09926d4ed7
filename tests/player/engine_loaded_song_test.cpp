// A module file through the loader and into the engine: the converted cells, the samples in heap
// blocks or on the card, and the order list are what the first ticks play, on both outputs.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "pc/taps/io_trace.h"
#include "player/engine/engine.h"
#include "player/engine_fixture.h"
#include "player/module/module_loader.h"
#include "runtime/event_log.h"
#include "support/test_machine.h"
#include "support/test_module.h"

namespace vurmat::player {
namespace {

testing::TestModule TwoOrderSong() {
  testing::TestModule mod;
  mod.samples.resize(2);
  mod.samples[0].data = testing::CountingBytes(200);
  mod.samples[0].volume = 50;
  mod.samples[1].data = testing::SquareWave(64, 8, 100);
  mod.samples[1].volume = 30;
  mod.samples[1].loop_start_word = 8;  // bytes 16..47
  mod.samples[1].loop_length_word = 16;
  mod.orders = {1, 0};
  mod.Cell(1, 0, 0) = {1, 430, 0x0, 0x00};  // between two notes: the higher one, 428
  mod.Cell(1, 0, 2) = {2, 856, 0xF, 0x01};
  mod.Cell(0, 0, 1) = {2, 113, 0x0, 0x00};
  return mod;
}

TEST(EngineLoadedSong, PlaysWhatTheLoaderKept) {
  for (const uint16_t device : {kDeviceSoundBlaster, kDeviceGus}) {
    SCOPED_TRACE(device);
    testing::ScratchFolder folder("engine-loaded-song");
    testing::WriteModule(folder.path(), "song.mod", TwoOrderSong());
    testing::TestMachine machine(testing::MachineWithFiles(folder.path()));
    player_globals = PlayerGlobals{};
    player_globals.device = device;
    player_globals.gusPort = 0x240;
    ASSERT_EQ(LoadModule("song.mod"), 1);
    ResetAsPlayerStart();
    player_globals.gusRate = 44100;
    pc::IoTrace trace;
    machine->set_trace(&trace);
    std::vector<std::string> rows;
    runtime::SetShowEventSink([&](const runtime::ShowEvent& e) {
      if (e.kind == "row") rows.push_back(e.detail);
    });
    const auto tick = device == kDeviceGus ? GusTick : MixTick;

    tick();
    const ChannelState& ch0 = player_globals.channels[0];
    const ChannelState& ch2 = player_globals.channels[2];
    EXPECT_EQ(ch0.period, 428);
    EXPECT_EQ(ch0.volume, 50);
    EXPECT_EQ(ch2.period, 856);
    EXPECT_EQ(ch2.mixVolume, 30);
    EXPECT_EQ(player_globals.channels[1].active, 0);
    if (device == kDeviceGus) {
      // Instrument 1 is the first upload, from card address 16; instrument 2 follows at 216
      // and loops over its bytes 16..47.
      const std::vector<std::string> writes = GusWrites(trace, 0x240);
      const std::vector<std::string> voice0(writes.begin(), writes.begin() + 8);
      EXPECT_EQ(voice0, (std::vector<std::string>{"voice 0", "00=2", "01:190", "0C=4", "02@16",
                                                  "04@215", "0A@16", "00=0"}));
      const std::vector<std::string> voice2(writes.begin() + 9, writes.begin() + 17);
      EXPECT_EQ(voice2, (std::vector<std::string>{"voice 2", "00=2", "01:94", "0C=12", "02@232",
                                                  "04@263", "0A@216", "00=8"}));
    } else {
      EXPECT_EQ(ch0.sampleData.data(), player_globals.song.samples[0].data.data());
      EXPECT_EQ(ch0.endOffset, 200);
      EXPECT_EQ(ch2.endOffset, 48);  // loop start 16 + loop length 32
      EXPECT_EQ(ch2.stepInt, player_globals.stepTable.whole[856]);
    }
    for (int i = 0; i < 64; ++i) tick();  // speed 1 from F01
    EXPECT_EQ(player_globals.channels[1].period, 113);
    runtime::SetShowEventSink(nullptr);
    ASSERT_EQ(rows.size(), 65u);
    EXPECT_EQ(rows[0], "0 1 0");
    EXPECT_EQ(rows[64], "1 0 0");
    machine->set_trace(nullptr);
  }
}

}  // namespace
}  // namespace vurmat::player
