// Settings files the program never wrote: twin sections and keys, names in other case,
// lines it cannot read, huge values. It starts with sound values, keeps every byte it does
// not own, and writes back only its own keys.

#include <gtest/gtest.h>

#include <random>
#include <string>

#include "common/code_page.h"
#include "settings/settings.h"
#include "settings_test_fixture.h"

namespace rivenor {
namespace {

using namespace std::string_literals;

// What no control could refuse: a mode of 0 or 1, check box values of 0 to 2, history
// slots packed from the first, trimmed, each at most 255 bytes.
void ExpectSound(const Settings& s, const std::string& what) {
    EXPECT_TRUE(s.Switch == 0 || s.Switch == 1) << what;
    for (const std::int16_t value : {s.SubFolder, s.Folder_Change, s.Log_Output}) {
        EXPECT_TRUE(value >= 0 && value <= 2) << what;
    }
    for (const HistoryList* slots : {&s.CreationHistory, &s.WriteHistory}) {
        // Set at the first empty slot; a filled slot after it breaks the packing. "a", "b", ""
        // passes, while "a", "", "b" fails at "b".
        bool gap = false;
        for (const std::u16string& slot : *slots) {
            if (slot.empty()) {
                gap = true;
                // An empty slot has no front or back character to look at.
                continue;
            }
            EXPECT_FALSE(gap) << what << ": history not packed";
            EXPECT_NE(slot.front(), u' ') << what;
            EXPECT_NE(slot.back(), u' ') << what;
            // The limit is in bytes of the system code page, not in UTF-16 units, so a slot of
            // fewer than 255 characters can still be too long.
            EXPECT_LE(ToSystemCodePage(slot).size(), 255u) << what;
        }
    }
}

// Default settings with one field changed, named by a member pointer, for cases where a single key
// is expected to load.
Settings With(std::int16_t Settings::*field, std::int16_t value) {
    Settings s;
    s.*field = value;
    return s;
}

TEST_F(SettingsTest, FilesItNeverWroteLoadSoundAndKeepWhatItDoesNotOwn) {
    // The fixed seed gives the same garbage on every run, so a failure can be repeated.
    std::mt19937 random(11);
    std::string garbage(2048, '\0');
    for (char& b : garbage) b = static_cast<char>(random() & 0xFF);
    const std::string huge(10 * 1024 * 1024, 'v');
    Settings historyA;
    historyA.CreationHistory[0] = u"a";
    Settings longHistory;
    // What remains of the 10 MB value once it is cut to 255 bytes. Only the loaded value is cut;
    // the file keeps the long line.
    longHistory.WriteHistory[0] = std::u16string(255, u'v');

    // Every case is loaded, run once without a change and once with Log_Output set to 0. In
    // "SubFolder==1" the first '=' splits the line, so the value is "=1", which is no number, and
    // the default is loaded.
    const struct {
        const char* what;
        std::string content;
        Settings loaded;
        std::string after;  // once Log_Output has been turned off
    } cases[] = {
        {"twin sections: only the first counts",
         "[MainForm]\r\nSwitch=1\r\n[MainForm]\r\nSubFolder=1\r\nLog_Output=1\r\n",
         With(&Settings::Switch, 1),
         "[MainForm]\r\nSwitch=1\r\nLog_Output=0\r\n[MainForm]\r\nSubFolder=1\r\nLog_Output=1\r\n"},
        {"twin keys: the first counts and is the one written",
         "[MainForm]\r\nLog_Output=2\r\nLog_Output=1\r\nC_RecentFile1=a\r\nC_RecentFile1=b\r\n",
         [] {
             // The first Log_Output line holds 2, so 2 is loaded, and that same line is later set
             // to 0 while its twin keeps 1.
             Settings s;
             s.Log_Output = 2;
             s.CreationHistory[0] = u"a";
             return s;
         }(),
         "[MainForm]\r\nLog_Output=0\r\nLog_Output=1\r\nC_RecentFile1=a\r\nC_RecentFile1=b\r\n"},
        {"names in other case keep their spelling",
         "[mainform]\r\n  log_output = 1 \r\nc_recentfile1=a\r\n", historyA,
         "[mainform]\r\nlog_output=0\r\nc_recentfile1=a\r\n"},
        {"a section header with NUL is another section", "[Main\0Form]\r\nSwitch=1\r\n"s,
         Settings{}, "[Main\0Form]\r\nSwitch=1\r\n[MainForm]\r\nLog_Output=0\r\n"s},
        {"garbage before the section", garbage + "\r\n[MainForm]\r\nSwitch=1\r\n",
         With(&Settings::Switch, 1), garbage + "\r\n[MainForm]\r\nSwitch=1\r\nLog_Output=0\r\n"},
        {"lines without a name or without '='",
         "[MainForm]\r\n=1\r\nSwitch\r\n==\r\nSubFolder==1\r\n", Settings{},
         "[MainForm]\r\n=1\r\nSwitch\r\n==\r\nSubFolder==1\r\nLog_Output=0\r\n"},
        {"quoted values", "[MainForm]\r\nSwitch=\"1\"\r\nC_RecentFile1=' a '\r\n",
         [] {
             Settings s;
             s.Switch = 1;
             // The quotes around ' a ' come off and then the blanks inside them, since a slot must
             // be trimmed. The file keeps the quoted text.
             s.CreationHistory[0] = u"a";
             return s;
         }(),
         "[MainForm]\r\nSwitch=\"1\"\r\nC_RecentFile1=' a '\r\nLog_Output=0\r\n"},
        {"a byte-order mark alone", "\xEF\xBB\xBF", Settings{},
         "\xEF\xBB\xBF[MainForm]\r\nLog_Output=0\r\n"},
        {"10 MB in one line without a line end", huge, Settings{},
         huge + "\r\n[MainForm]\r\nLog_Output=0\r\n"},
        {"a 10 MB history value is cut", "[MainForm]\r\nW_RecentFile1=" + huge + "\r\n",
         longHistory, "[MainForm]\r\nW_RecentFile1=" + huge + "\r\nLog_Output=0\r\n"},
        {"mixed line ends and a last line without one",
         "[Other]\rSwitch=1\n[MainForm]\r\nSubFolder=2\rFolder_Change=1",
         [] {
             // Switch=1 belongs to [Other] and is not picked up. The last line has no line end, so
             // CRLF is put after it before Log_Output=0 is added.
             Settings s;
             s.SubFolder = 2;
             s.Folder_Change = 1;
             return s;
         }(),
         "[Other]\rSwitch=1\n[MainForm]\r\nSubFolder=2\rFolder_Change=1\r\nLog_Output=0\r\n"},
    };
    for (const auto& c : cases) {
        Store(c.content);
        const Settings loaded = LoadSettings(Path());
        ExpectSound(loaded, c.what);
        EXPECT_EQ(loaded, c.loaded) << c.what;

        // Must come before the run that changes something, as it compares against the content just
        // stored.
        Run([](Settings&) {});
        // Compared inside EXPECT_TRUE, so that a failure does not print strings of 10 MB.
        EXPECT_TRUE(Stored() == c.content) << c.what << ": changed by a run that changed nothing";
        const Settings saved = Run([](Settings& s) { s.Log_Output = 0; });
        EXPECT_TRUE(Stored() == c.after) << c.what;
        // Loading again must give what the run ended with, so the written key is the one that is
        // read, even with twins.
        EXPECT_EQ(LoadSettings(Path()), saved) << c.what;
    }
}

}  // namespace
}  // namespace rivenor
