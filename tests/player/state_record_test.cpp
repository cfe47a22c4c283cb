#include "player/component/state_record.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "forms/runtime_error.h"
#include "player/player_identity.h"

namespace {

std::vector<std::uint8_t> bytes(const std::string& hex) {
  std::vector<std::uint8_t> out;
  for (std::size_t i = 0; i < hex.size();) {
    if (hex[i] == ' ') {
      ++i;
      continue;
    }
    out.push_back(static_cast<std::uint8_t>(std::stoi(hex.substr(i, 2), nullptr, 16)));
    i += 2;
  }
  return out;
}

const std::string kEmpty = "08 00 02 00 00 00 00 00 ";
const std::string kTrue = "0B 00 FF FF ";
const std::string kFalse = "0B 00 00 00 ";

// The record written out by hand, entry by entry, as the main window's design keeps it.
const std::vector<std::uint8_t> kStoredRecord =
    bytes("00 03 00 00 " + kEmpty +                           // version 768, URL
          "05 00 00 00 00 00 00 00 F0 3F 03 00 00 00 00 00 "  // rate 1.0, balance 0
          "05 00 00 00 00 00 00 00 00 00 " +
          kEmpty +                                 // currentPosition, defaultFrame
          "03 00 01 00 00 00 " + kTrue +           // playCount 1, autoStart
          "03 00 00 00 00 00 " + kTrue + kEmpty +  // currentMarker, invokeURLs, baseURL
          "03 00 32 00 00 00 " + kFalse +          // volume 50, mute
          "08 00 0A 00 00 00 66 00 75 00 6C 00 6C 00 00 00 " +  // uiMode "full"
          kFalse + kFalse + kTrue + kTrue + kFalse +            // stretchToFit .. fullScreen
          kEmpty + kEmpty + kEmpty + kEmpty + kFalse +  // SAMI*, captioningID, enableErrorDialogs
          "8A 32 00 00 B8 06 00 00");                   // extent 12938 x 1720

TEST(StateRecord, DefaultIsTheStoredRecordByteForByte) {
  ASSERT_EQ(kStoredRecord.size(), 164u);
  const std::vector<std::uint8_t> design_record(player::kDefaultStateRecord.begin(),
                                                player::kDefaultStateRecord.end());
  EXPECT_EQ(design_record, kStoredRecord);
  EXPECT_EQ(player::encode_state_record(player::PlayerSettings{}), kStoredRecord);
}

TEST(StateRecord, EntriesSitAtTheirOffsets) {
  struct Entry {
    std::size_t offset;
    std::uint16_t type_code;
  };
  // uiMode, enableErrorDialogs, and a few in between; the extent has no type code.
  for (auto [offset, code] : {Entry{0x04, 8}, Entry{0x0C, 5}, Entry{0x34, 11}, Entry{0x4A, 3},
                              Entry{0x54, 8}, Entry{0x64, 11}, Entry{0x90, 8}, Entry{0x98, 11}}) {
    EXPECT_EQ(kStoredRecord[offset] | kStoredRecord[offset + 1] << 8, code) << offset;
  }
  EXPECT_EQ(kStoredRecord[0x9C] | kStoredRecord[0x9D] << 8, 12938);
  EXPECT_EQ(kStoredRecord[0xA0] | kStoredRecord[0xA1] << 8, 1720);
}

TEST(StateRecord, DecodesTheConfiguredState) {
  player::PlayerSettings s = player::decode_state_record(kStoredRecord);
  EXPECT_EQ(s.url, "");
  EXPECT_EQ(s.rate, 1.0);
  EXPECT_EQ(s.play_count, 1);
  EXPECT_TRUE(s.auto_start);
  EXPECT_EQ(s.volume, 50);
  EXPECT_FALSE(s.mute);
  EXPECT_EQ(s.ui_mode, "full");
  EXPECT_TRUE(s.enabled);
  EXPECT_TRUE(s.enable_context_menu);
  EXPECT_FALSE(s.enable_error_dialogs);
  EXPECT_EQ(s.extent_width, 12938u);
  EXPECT_EQ(s.extent_height, 1720u);
  EXPECT_EQ(s, player::PlayerSettings{});
}

TEST(StateRecord, OtherSettingsSurviveARoundTrip) {
  player::PlayerSettings s;
  s.url = "http://localhost:8600/canción €";
  s.volume = 7;
  s.mute = true;
  s.ui_mode = "none";
  s.rate = 1.5;
  s.balance = -20;
  s.enable_error_dialogs = true;
  s.captioning_id = "𝄞";  // outside the BMP: a surrogate pair in UTF-16
  EXPECT_EQ(player::decode_state_record(player::encode_state_record(s)), s);
}

// What the reader would refuse or read back otherwise, the writer refuses.
TEST(StateRecord, TheWriterRefusesTextsTheReaderWouldNotGiveBack) {
  player::PlayerSettings longest;
  longest.url = std::string(32767, 'a');  // 65,536 bytes as UTF-16 with its NUL
  EXPECT_EQ(player::decode_state_record(player::encode_state_record(longest)), longest);
  const struct {
    const char* what;
    std::string text;
  } cases[] = {
      {"a NUL", std::string("radio\0uno", 9)},
      {"Latin-1, not UTF-8", "canci\xF3n"},
      {"a surrogate written as UTF-8", "\xED\xA0\x80"},
      {"over 64 KiB as UTF-16", std::string(32768, 'a')},
  };
  for (const auto& c : cases) {
    player::PlayerSettings s;
    s.sami_lang = c.text;
    EXPECT_THROW(player::encode_state_record(s), player::InvalidStateRecord) << c.what;
  }
}

struct Garble {
  const char* what;
  std::size_t offset;
  std::vector<std::uint8_t> bytes;  // written over the record at offset
  int resize = 0;                   // bytes added (or removed) at the end
};

class MalformedRecord : public ::testing::TestWithParam<Garble> {};

TEST_P(MalformedRecord, IsRefusedWithADescription) {
  auto record = kStoredRecord;
  const Garble& g = GetParam();
  for (std::size_t i = 0; i < g.bytes.size(); ++i)
    record[g.offset + i] = g.bytes[i];
  record.resize(record.size() + g.resize, 0);
  try {
    player::decode_state_record(record);
    FAIL() << "accepted";
  } catch (const forms::RuntimeError& e) {
    EXPECT_NE(e.description().find("no válido"), std::string::npos) << e.description();
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, MalformedRecord,
                         ::testing::Values(Garble{"short", 0, {}, -1}, Garble{"long", 0, {}, +1},
                                           Garble{"version 769", 0x00, {0x01, 0x03}},
                                           Garble{"rate typed as integer", 0x0C, {0x03}},
                                           Garble{"autoStart is 1", 0x36, {0x01, 0x00}},
                                           Garble{"odd URL count", 0x06, {0x03}},
                                           Garble{"URL count zero", 0x06, {0x00}},
                                           Garble{"uiMode runs past the end", 0x56, {0xF0, 0x00}},
                                           Garble{"huge uiMode", 0x56, {0xF0, 0xFF, 0xFF, 0xFF}},
                                           Garble{"uiMode not terminated", 0x62, {0x41}},
                                           Garble{"lone surrogate", 0x5A, {0x00, 0xD8}}),
                         [](const auto& param_info) {
                           std::string name;
                           for (const char* c = param_info.param.what; *c; ++c)
                             if (std::isalnum(static_cast<unsigned char>(*c))) name += *c;
                           return name;
                         });

// Every cut and every single changed byte: refused or read, never read beyond the end. A
// record that is read must be what its bytes say (it writes back to the same bytes); one that
// is refused must be refused as a malformed record, never with some other failure.
TEST(StateRecord, NoCutOrFlippedByteEscapesTheChecks) {
  for (std::size_t n = 0; n < kStoredRecord.size(); ++n) {
    std::span<const std::uint8_t> cut(kStoredRecord.data(), n);
    EXPECT_THROW(player::decode_state_record(cut), forms::RuntimeError) << n;
  }
  for (std::size_t i = 0; i < kStoredRecord.size(); ++i) {
    for (std::uint8_t value : {0x00, 0x01, 0x7F, 0xFF}) {
      auto record = kStoredRecord;
      record[i] = value;
      try {
        const player::PlayerSettings settings = player::decode_state_record(record);
        EXPECT_EQ(player::encode_state_record(settings), record) << "byte " << i << " = " << +value;
      } catch (const forms::RuntimeError& e) {
        EXPECT_NE(e.description().find("no válido"), std::string::npos) << e.description();
      } catch (...) {
        ADD_FAILURE() << "byte " << i << " = " << +value << ": neither read nor refused";
      }
    }
  }
}

}  // namespace
