// The choice of the settings file from where the program stands.

#include "platform/settings_location.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/file_system.h"

namespace rivenor::testing {
namespace {

// '/' in the table stands for the platform's separator.
std::u16string Native(std::u16string path) {
    // The path is taken by value, so the loop rewrites a copy that is then returned. Where the
    // separator is '/' itself, the text comes back as it went in.
    for (char16_t& c : path)
        if (c == u'/') c = platform::PathSeparator();
    return path;
}

// The rows hand over the facts about a start in a SettingsPlace, so no such folders have to exist
// on the machine that runs the test.
TEST(ChooseSettingsFile, FromWhereTheProgramStands) {
    struct Case {
        const char* where;
        const char16_t* folder;
        bool fileBeside;
        bool writable;
        bool system;
        bool configuration;
        const char16_t* expected;
        // The two members with defaults come last, so that the rows without a file in the
        // configuration folder can leave them out.
        bool fileInConfiguration = false;
        bool standsIn = false;  // the configuration file holds a save that failed beside
    };
    const Case cases[] = {
        {"build tree", u"/src/rivenor/build/src/app/", false, true, false, true,
         u"/src/rivenor/build/src/app/rivenor.ini"},
        {"copied folder", u"/media/stick/rivenor/", false, true, false, true,
         u"/media/stick/rivenor/rivenor.ini"},
        {"copied folder, read-only", u"/media/cd/rivenor/", false, false, false, true,
         u"/home/u/.config/rivenor/rivenor.ini"},
        {"system prefix as root", u"/usr/bin/", false, true, true, true,
         u"/home/u/.config/rivenor/rivenor.ini"},
        {"system prefix as a user", u"/usr/bin/", false, false, true, true,
         u"/home/u/.config/rivenor/rivenor.ini"},
        {"rivenor.ini beside an installed program", u"/opt/rivenor/", true, false, true, true,
         u"/opt/rivenor/rivenor.ini"},
        {"rivenor.ini beside a read-only copy", u"/media/cd/rivenor/", true, false, false, true,
         u"/media/cd/rivenor/rivenor.ini"},
        {"no configuration folder", u"/usr/bin/", false, true, true, false,
         u"/usr/bin/rivenor.ini"},
        // Where a save went that could not write beside the program.
        {"unwritable rivenor.ini beside, one in the configuration folder", u"/media/cd/rivenor/",
         true, false, false, true, u"/home/u/.config/rivenor/rivenor.ini", true},
        {"writable rivenor.ini beside, one in the configuration folder", u"/media/stick/rivenor/",
         true, true, false, true, u"/media/stick/rivenor/rivenor.ini", true},
        {"writable rivenor.ini beside on a full disk, saved in the configuration folder",
         u"/media/stick/rivenor/", true, true, false, true, u"/home/u/.config/rivenor/rivenor.ini",
         true, true},
        {"none beside a writable copy on a full disk, saved in the configuration folder",
         u"/media/stick/rivenor/", false, true, false, true, u"/home/u/.config/rivenor/rivenor.ini",
         true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.where);
        // A new place for each row: a row without a configuration folder skips that assignment and
        // must not inherit the path of the row before.
        platform::SettingsPlace place;
        place.programFolder = Native(c.folder);
        place.fileName = u"rivenor.ini";
        place.fileBeside = c.fileBeside;
        place.folderWritable = c.writable;
        place.underSystemPrefix = c.system;
        // Only the base folder is given. The expected /home/u/.config/rivenor/rivenor.ini shows
        // that ChooseSettingsFile adds the program's own folder and the file name.
        if (c.configuration) place.configurationFolder = Native(u"/home/u/.config");
        place.fileInConfiguration = c.fileInConfiguration;
        place.configurationStandsIn = c.standsIn;
        EXPECT_EQ(platform::ChooseSettingsFile(place), Native(c.expected));
    }
}

TEST(IsUnderPrefix, WholeLeadingFoldersOnly) {
    // The prefixes end in a separator, which is what keeps /usrlocal/bin/ from passing as /usr/.
    // The row /home/u/usr/ has the same text, but not at its start.
    const std::vector<std::u16string> prefixes = {u"/usr/", u"/opt/"};
    const struct {
        const char16_t* folder;
        bool under;
    } cases[] = {
        {u"/usr/bin/", true},       {u"/usr/local/bin/", true}, {u"/opt/rivenor/", true},
        {u"/usrlocal/bin/", false}, {u"/home/u/usr/", false},   {u"/", false},
    };
    for (const auto& c : cases) {
        // The difference of the addresses is the row's index, printed on failure. It needs c to be
        // a reference into the array; a copy would have an unrelated address.
        EXPECT_EQ(platform::IsUnderPrefix(c.folder, prefixes), c.under) << (&c - cases);
    }
}

}  // namespace
}  // namespace rivenor::testing
