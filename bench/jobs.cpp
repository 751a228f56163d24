/*
 * Builds the benchmark's jobs, each a set of commands that do the same work: the engine, a C loop
 * making the bare system calls, and for some jobs other command-line tools. A job's before step
 * clears what earlier runs left behind, and its after step checks the result and makes the fixture
 * ready for the next run, so that every tool meets the same task. The flat folder is handed from
 * one rename job to the next and must come back with its original names. The shared tree has to be
 * made by MakeSharedTree before the name list and timestamp jobs, which both work on it. Checks
 * and goals refer to tools by their position in the job's table, so the order of the entries
 * matters.
 */
#include "jobs.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <memory>

#include "fixtures.h"
#include "limits.h"
#include "measure.h"
#include "platform/file_times.h"

namespace rivenor::bench {

namespace {

// The number of decimal digits, used as the padding width: 300 gives 3 and 50000 gives 5. Numbers
// up to the count then sort the same by bytes as by value.
int Digits(std::size_t n) { return static_cast<int>(std::to_string(n).size()); }

// Padded(7, 5) gives "00007". A number wider than the width is kept whole, so Padded(100000, 5)
// gives "100000"; the subtraction is done in int and held at 0, as an unsigned one would wrap to a
// huge length.
std::string Padded(std::size_t n, int width) {
    std::string digits = std::to_string(n);
    return std::string(
               static_cast<std::size_t>(std::max(0, width - static_cast<int>(digits.size()))),
               '0') +
           digits;
}

}  // namespace

// Puts the program and the word "child" in front of the arguments, so the work is done in a
// process of its own and its time and peak memory can be measured apart from the driver's. The
// other two fields, the folder to run in and the file for the output, are left empty; the
// arguments carry full paths instead.
Command Child(const Setup& setup, std::vector<std::string> args) {
    args.insert(args.begin(), {setup.self, "child"});
    return {std::move(args), "", ""};
}

// The engine's journals of earlier runs lie here. Removing them lets each run start without a
// history, and makes the run that follows the one an undo takes back.
void ForgetEarlierRuns(const Setup& setup) { RemoveTree(setup.scratch + "/user-data"); }

namespace {

// ---- rename ----

// What the folder holds after a run: the expected names, compared as sorted lists.
std::string CompareNames(const std::string& folder, std::vector<std::string> expected) {
    // The expected names come in the order of the pairs, which need not be byte order: among nine
    // files shifted by one, file10.txt sorts before file2.txt. SortedNames gives byte order, so
    // both lists must be in it before they are compared.
    std::sort(expected.begin(), expected.end());
    const std::vector<std::string> found = SortedNames(folder);
    if (found == expected) return "";
    return "the folder holds " + Grouped(static_cast<std::int64_t>(found.size())) +
           " names, not the " + Grouped(static_cast<std::int64_t>(expected.size())) + " expected";
}

// Brings the folder back to `names` after a wrong run, whatever it holds now.
void RebuildFlat(const std::string& folder, std::size_t count) {
    // The names depend only on the count, so the new folder has the same names as the first one.
    // The files themselves are new, and inode numbers noted earlier no longer apply.
    RemoveTree(folder);
    MakeFlatFolder(folder, static_cast<int>(count));
}

// The check after a run that gives each of `pairs` its new name: the names are compared,
// then given back for the next run; when anything was wrong, `rebuild` puts the folder back.
std::function<std::string(std::size_t)> RenamedThenBack(std::string folder,
                                                        std::vector<NamePair> pairs,
                                                        std::function<void()> rebuild) {
    // The expected names are worked out once, and the returned function holds copies of all it
    // needs, so it can outlive this call. It ignores the tool's index, because every tool of such
    // a job must leave the same names. A failed rename back also counts as wrong, since the next
    // run would start from mixed names.
    std::vector<std::string> expected;
    for (const NamePair& pair : pairs) expected.push_back(pair.to);
    return [=](std::size_t) {
        std::string wrong = CompareNames(folder, expected);
        if (wrong.empty() && RenameEach(folder, pairs, true) != 0) wrong = "could not rename back";
        if (!wrong.empty()) rebuild();
        return wrong;
    };
}

void RunOneRenameRule(Driver& driver, const Setup& setup, const std::string& folder,
                      const std::vector<std::string>& names, int rule) {
    // Names arrive in ascending order, so number i + 1 goes to names[i]. With 50,000 files, rule 2
    // turns file00007.txt into img00007.txt, and rule 0 cuts the four letters of "file" to give
    // doc00007.txt.
    const int digits = Digits(names.size());
    std::vector<NamePair> pairs;
    for (std::size_t i = 0; i < names.size(); ++i) {
        const std::string& name = names[i];
        pairs.push_back(
            {name, rule == 2 ? "img" + Padded(i + 1, digits) + ".txt" : "doc" + name.substr(4)});
    }
    const std::string pairsFile = setup.scratch + "/pairs-rule" + std::to_string(rule);
    WritePairs(pairsFile, pairs);

    // For five digits the code becomes sprintf("img%05d%s", ++$::n, $1), where $1 is the
    // extension. The counter is a package variable and so lives on from one name to the next; the
    // names are passed in ascending order, which gives each file the number the pairs expect.
    const std::string perlCode = rule == 2 ? "s/^.*(\\.[^.]*)$/sprintf(\"img%0" +
                                                 std::to_string(digits) + "d%s\", ++$::n, $1)/e"
                                           : "s/file/doc/g";
    std::vector<std::string> perlArgs = {"file-rename", perlCode};
    perlArgs.insert(perlArgs.end(), names.begin(), names.end());
    // In mmv, #1 stands for what the first wildcard matched. It copies the old digits and counts
    // nothing, which equals a renumbering here only because the files are already numbered from 1
    // with the same padding.
    const std::string mmvTo = rule == 2 ? "img#1.txt" : "doc#1.txt";

    Job job;
    job.title = rule == 2 ? "rename, rule 2 renumber, no selection ("
                          : "rename, rule 0 replace, no selection (";
    job.title += Grouped(static_cast<std::int64_t>(names.size())) + " empty files)";
    job.entries = static_cast<std::int64_t>(names.size());
    // The engine stays first, since the extra goal below reads it as tools[0]. The perl and mmv
    // commands name files without a folder and so must run inside it.
    job.tools = {
        {"engine RunRename",
         [=] {
             return Child(setup,
                          {"engine-rename", folder, std::to_string(rule), std::to_string(digits)});
         },
         "", 0, false},
        {"limit renameat2 loop (C)",
         [=] {
             return Child(setup, {"limit-rename", folder, pairsFile});
         },
         "", 1.10, false},
        {"perl rename",
         [=] {
             return Command{perlArgs, folder, ""};
         },
         "file-rename", 1.0, true},
        {"mmv",
         [=] {
             return Command{{"mmv", "file*.txt", mmvTo}, folder, ""};
         },
         "mmv", 1.0, true},
    };
#ifdef RIVENOR_CLI_PATH
    // The command line on the same job, its process start and its table included.
    if (rule == 2) {
        job.tools.push_back({"rivenor-cli rename -x",
                             [=] {
                                 return Command{{RIVENOR_CLI_PATH, "rename", "--number", "img",
                                                 "--digits", std::to_string(digits), "-x", folder},
                                                "",
                                                ""};
                             },
                             "", 0, false});
        // The index is taken right after the entry is added, so it stays right if tools are put in
        // before it.
        const std::size_t cli = job.tools.size() - 1;
        job.moreGoals = [cli](const JobResult& result) {
            // The two are compared within a round and the median is taken of those ratios, so a
            // slow spell of the machine that hits both cancels out. Times of 0.33 s and 0.30 s
            // give 1.10. Rounds where either has no sample are passed over; with no ratio left the
            // text shows 0.00 and the goal counts as missed.
            std::vector<double> ratios;
            for (std::size_t round = 0; round < result.tools[cli].samples.size(); ++round) {
                const auto& command = result.tools[cli].samples[round];
                const auto& engine = result.tools[0].samples[round];
                if (command && engine && engine->seconds > 0)
                    ratios.push_back(command->seconds / engine->seconds);
            }
            const double ratio = ratios.empty() ? 0 : Median(ratios);
            char text[160];
            std::snprintf(text, sizeof text, "rivenor-cli/engine %.2f <= 1.10", ratio);
            return std::vector<GoalLine>{{text, !ratios.empty() && ratio <= 1.10}};
        };
    }
#endif
    job.before = [=](std::size_t) { ForgetEarlierRuns(setup); };
    // Renaming back is enough after a good run and far less work than making the folder anew. The
    // rebuild is kept for a wrong one, when the names present are unknown.
    job.after = RenamedThenBack(folder, pairs, [=] { RebuildFlat(folder, names.size()); });
    driver.Run(job);
}

// Rule 0 where the volume has neither the no-replace flag nor hard links, as the fault
// seam makes it (a real exFAT through FUSE varies too much run to run): the cost per file
// of renaming over a reservation, against a C loop doing the same calls.
void RunReservingRename(Driver& driver, const Setup& setup, const std::string& folder,
                        const std::vector<std::string>& names) {
    std::vector<NamePair> pairs;
    // The same new names as rule 0 gives elsewhere: file00007.txt becomes doc00007.txt. None of
    // them exists beforehand, so each reservation is for a free name.
    for (const std::string& name : names) pairs.push_back({name, "doc" + name.substr(4)});
    const std::string pairsFile = setup.scratch + "/pairs-reserving";
    WritePairs(pairsFile, pairs);

    Job job;
    job.title = "rename, rule 0, volume without no-replace flag and links (" +
                Grouped(static_cast<std::int64_t>(names.size())) + " empty files)";
    job.entries = static_cast<std::int64_t>(names.size());
    job.tools = {
        {"engine RunRename over reservations",
         [=] {
             return Child(setup, {"engine-rename-reserving", folder, "0", ""});
         },
         "", 0, false},
        {"limit reservation loop (C)",
         [=] {
             return Child(setup, {"limit-rename-reserving", folder, pairsFile});
         },
         "", 1.10, false},
    };
    job.before = [=](std::size_t) { ForgetEarlierRuns(setup); };
    job.after = RenamedThenBack(folder, pairs, [=] { RebuildFlat(folder, names.size()); });
    driver.Run(job);
}

// Names as a Mac stores them (NFD: ガイド as カ, U+3099, イ, ト, U+3099) made NFC, against a
// C loop renaming the same pairs.
void RunNormalizeNames(Driver& driver, const Setup& setup, std::size_t count) {
    const std::string folder = setup.scratch + "/nfd";
    // The two spellings look alike on screen but differ in bytes, 15 against 9, so a file system
    // that keeps names as given takes them for different names. As escapes they can't be changed
    // by an editor that normalizes text.
    const std::string decomposed = "\xE3\x82\xAB\xE3\x82\x99\xE3\x82\xA4\xE3\x83\x88\xE3\x82\x99";
    const std::string composed = "\xE3\x82\xAC\xE3\x82\xA4\xE3\x83\x89";
    const int digits = Digits(count);
    std::vector<NamePair> pairs;
    std::vector<std::string> names;
    for (std::size_t i = 1; i <= count; ++i) {
        const std::string number = Padded(i, digits) + ".txt";
        pairs.push_back({decomposed + number, composed + number});
        // The old names are kept in a list of their own, because both the first folder and a
        // rebuild after a wrong run are made from them and MakeFlatFolder can't make such names.
        names.push_back(pairs.back().from);
    }
    MakeFolderOf(folder, names);
    const std::string pairsFile = setup.scratch + "/pairs-nfc";
    WritePairs(pairsFile, pairs);

    Job job;
    job.title = "rename, names made NFC, no selection (" +
                Grouped(static_cast<std::int64_t>(count)) + " empty files)";
    job.entries = static_cast<std::int64_t>(count);
    job.tools = {
        {"engine RunRename NFC",
         [=] {
             return Child(setup, {"engine-rename", folder, "5", ""});
         },
         "", 0, false},
        {"limit renameat2 loop to NFC (C)",
         [=] {
             return Child(setup, {"limit-rename", folder, pairsFile});
         },
         "", 1.10, false},
    };
    job.before = [=](std::size_t) { ForgetEarlierRuns(setup); };
    job.after = RenamedThenBack(folder, pairs, [=] {
        RemoveTree(folder);
        MakeFolderOf(folder, names);
    });
    driver.Run(job);
    RemoveTree(folder);
}

// Each conversion of character forms on names it changes, against a C loop renaming the
// same pairs. The number keeps every name apart; the conversion changes the word before it.
void RunCharFormConversions(Driver& driver, const Setup& setup, std::size_t count) {
    // Each row gives a conversion's number for the engine, and the word and extension before and
    // after it. Most rows change only the word, the one for extensions leaves the word alone, and
    // the two for case change both. The file's number follows the word directly, so the NFKC word
    // ending in 1 gives names like "...100007.txt" for file 00007. A new row must really change
    // its names, or the limit's renames would have nothing to do.
    static const struct {
        int form;  // CharForm
        const char* what;
        const char* from;
        const char* to;
        const char* extFrom;
        const char* extTo;
    } kForms[] = {
        {0, "full-width ASCII to half-width", "\uFF29\uFF2D\uFF27\uFF3F", "IMG_", ".txt", ".txt"},
        {1, "half-width kana to full-width", "\uFF76\uFF9E\uFF72\uFF84\uFF9E", "\u30AC\u30A4\u30C9",
         ".txt", ".txt"},
        {2, "hiragana to katakana", "\u3072\u3089\u304C\u306A", "\u30D2\u30E9\u30AC\u30CA", ".txt",
         ".txt"},
        {3, "katakana to hiragana", "\u30AB\u30BF\u30AB\u30CA", "\u304B\u305F\u304B\u306A", ".txt",
         ".txt"},
        {4, "lower case", "IMG_", "img_", ".JPG", ".jpg"},
        {5, "upper case", "img_", "IMG_", ".jpg", ".JPG"},
        {6, "lower-case extension", "IMG_", "IMG_", ".JPG", ".jpg"},
        {7, "NFKC", "\u337F\u2460", "\u682A\u5F0F\u4F1A\u793E1", ".txt", ".txt"},
        {8, "Shift_JIS repair", "\x93\xfa\x96\x7b", "\u65E5\u672C", ".txt", ".txt"},
    };
    const std::string folder = setup.scratch + "/forms";
    const int digits = Digits(count);
    for (const auto& form : kForms) {
        std::vector<NamePair> pairs;
        std::vector<std::string> names;
        for (std::size_t i = 1; i <= count; ++i) {
            const std::string number = Padded(i, digits);
            pairs.push_back({form.from + number + form.extFrom, form.to + number + form.extTo});
            names.push_back(pairs.back().from);
        }
        // All conversions use the same folder path in turn. It is made here with this row's names
        // and removed at the end of the pass, so no name of one conversion is left for the next.
        MakeFolderOf(folder, names);
        const std::string pairsFile = setup.scratch + "/pairs-form" + std::to_string(form.form);
        WritePairs(pairsFile, pairs);

        Job job;
        job.title = std::string("rename, ") + form.what + ", no selection (" +
                    Grouped(static_cast<std::int64_t>(count)) + " empty files)";
        job.entries = static_cast<std::int64_t>(count);
        const std::string formArg = std::to_string(form.form);
        job.tools = {
            {std::string("engine RunRename ") + form.what,
             [=] {
                 return Child(setup, {"engine-rename", folder, "6", formArg});
             },
             "", 0, false},
            {"limit renameat2 loop (C)",
             [=] {
                 return Child(setup, {"limit-rename", folder, pairsFile});
             },
             "", 1.10, false},
        };
        job.before = [=](std::size_t) { ForgetEarlierRuns(setup); };
        job.after = RenamedThenBack(folder, pairs, [=] {
            RemoveTree(folder);
            MakeFolderOf(folder, names);
        });
        driver.Run(job);
        RemoveTree(folder);
    }
}

// Rule 3 parks every file under "~<index>" and then gives it its mirror's name; the
// limit makes the same two passes.
void RunReverseRule(Driver& driver, const Setup& setup, const std::string& folder,
                    const std::vector<std::string>& names) {
    // With three files, file1 goes to ~1 and then to file3, file2 to ~2 and back to file2, and
    // file3 to ~3 and then to file1. The parking is needed because every final name is held by
    // another file at the start and the renames don't replace. In an odd count the middle file
    // gets its own name back.
    const std::size_t n = names.size();
    std::vector<NamePair> park, final;
    for (std::size_t i = 0; i < n; ++i) {
        const std::string temporary = "~" + Padded(i + 1, Digits(n));
        park.push_back({names[i], temporary});
        final.push_back({temporary, names[n - 1 - i]});
    }
    const std::string parkFile = setup.scratch + "/pairs-park";
    const std::string finalFile = setup.scratch + "/pairs-final";
    WritePairs(parkFile, park);
    WritePairs(finalFile, final);

    // Held through a shared pointer because the after step works on its own copy of the captures
    // and must still replace the list after each run.
    auto inodes = std::make_shared<std::vector<std::uint64_t>>(InodesOf(folder, names));
    Job job;
    job.title = "rename, rule 3 reverse order, no selection (" +
                Grouped(static_cast<std::int64_t>(n)) + " empty files)";
    job.entries = static_cast<std::int64_t>(n);
    job.tools = {
        {"engine RunRename",
         [=] {
             return Child(setup, {"engine-rename", folder, "3", ""});
         },
         "", 0, false},
        {"limit 2 renameat2 loops (C)",
         [=] {
             // The order of the two lists matters: the second starts from the temporary names that
             // the first one makes.
             return Child(setup, {"limit-rename", folder, parkFile, finalFile});
         },
         "", 1.10, false},
    };
    job.before = [=](std::size_t) { ForgetEarlierRuns(setup); };
    // Each run hands every file its mirror's name, so the next run starts from the same
    // names; the inode numbers tell that the names really went round.
    job.after = [=](std::size_t) {
        // The names are the same before and after, so comparing them only shows that none was
        // lost. The inode numbers show the swap: of three files, the first name must now have the
        // inode the third had. The list is then read anew, because the next run mirrors the
        // present state, or the rebuilt files after a wrong run.
        std::string wrong = CompareNames(folder, names);
        const std::vector<std::uint64_t> now = InodesOf(folder, names);
        for (std::size_t i = 0; wrong.empty() && i < n; ++i) {
            if (now[i] != (*inodes)[n - 1 - i]) wrong = names[i] + " did not get its mirror's file";
        }
        if (!wrong.empty()) RebuildFlat(folder, n);
        *inodes = InodesOf(folder, names);
        return wrong;
    };
    driver.Run(job);
}

// ---- undo ----

// The undo of a reverse-order run against that run itself: the files go back with one
// rename each plus one parking per pair of swapped names. Each tool starts from the state
// the other leaves (the run from the original names, the undo from the run's), and a tool
// that finds the folder otherwise brings it there first, untimed.
void RunUndoJob(Driver& driver, const Setup& setup) {
    const std::string folder = setup.scratch + "/undo-flat";
    const std::vector<std::string> names = MakeFlatFolder(folder, setup.sizes.flatFiles);
    const std::size_t n = names.size();
    // The limit takes back what the run did: a swap through a spare name per pair.
    std::vector<NamePair> swaps;
    // Three renames swap a name with its mirror. Of four files, file1 goes to ~undo, file4 to
    // file1 and ~undo to file4; then file2 and file3 do the same. The third rename frees the spare
    // name for the next pair, and the middle file of an odd count is left alone.
    for (std::size_t i = 0; i < n / 2; ++i) {
        swaps.push_back({names[i], "~undo"});
        swaps.push_back({names[n - 1 - i], names[i]});
        swaps.push_back({"~undo", names[n - 1 - i]});
    }
    const std::string swapFile = setup.scratch + "/pairs-undo";
    WritePairs(swapFile, swaps);

    // Read before any run, so these numbers say which file each name had at the start. The check
    // judges both the mirrored and the restored state by them.
    const std::vector<std::uint64_t> original = InodesOf(folder, names);
    auto reversed = std::make_shared<bool>(false);  // by an engine run, whose journal is there
    // Clears the journals first, so that the run made here is the only one the next undo can find.
    // The state counts as reversed only when the child reports success.
    const auto reverse = [=] {
        ForgetEarlierRuns(setup);
        *reversed = RunMeasured(Child(setup, {"engine-rename", folder, "3", ""})).exitCode == 0;
    };
    // Takes the engine's own undo, which needs the journal of the run still in place, and makes
    // the folder anew if that fails.
    const auto putBack = [=] {
        if (RunMeasured(Child(setup, {"engine-undo", folder})).exitCode != 0)
            RebuildFlat(folder, n);
        *reversed = false;
    };
    // Where each name's file should be: its own, or its mirror's.
    const auto check = [=](bool mirrored) {
        // A reverse run keeps the set of names, so names alone can't tell the two states apart.
        // With four files and mirrored set, the first name must have the original inode of the
        // fourth; without it, its own.
        std::string wrong = CompareNames(folder, names);
        const std::vector<std::uint64_t> now = InodesOf(folder, names);
        for (std::size_t i = 0; wrong.empty() && i < n; ++i) {
            if (now[i] != original[mirrored ? n - 1 - i : i]) {
                wrong = names[i] + (mirrored ? " did not get its mirror's file"
                                             : " did not get its own file back");
            }
        }
        return wrong;
    };

    Job job;
    job.title =
        "undo of rule 3 reverse order (" + Grouped(static_cast<std::int64_t>(n)) + " empty files)";
    job.entries = static_cast<std::int64_t>(n);
    job.tools = {
        {"engine UndoLastRun",
         [=] {
             return Child(setup, {"engine-undo", folder});
         },
         "", 0, false},
        {"engine RunRename (the run)",
         [=] {
             return Child(setup, {"engine-rename", folder, "3", ""});
         },
         "", 1.50, false},
        {"limit renameat2 swaps (C)",
         [=] {
             return Child(setup, {"limit-rename", folder, swapFile});
         },
         "", 0, false},
    };
    // Tool 1 is the run and needs the original order; the undo and the swaps need the reversed
    // one. Taken in table order, the undo first gets a reverse run made for it, the run then finds
    // the order it needs, and the swaps start from what that run left. The journals are cleared
    // before the run, so that an undo after it finds just that run.
    job.before = [=](std::size_t tool) {
        const bool wantsReversed = tool != 1;
        if (wantsReversed && !*reversed) reverse();
        if (!wantsReversed && *reversed) putBack();
        if (tool == 1) ForgetEarlierRuns(setup);
    };
    // Only the run leaves the files mirrored. Its result is noted as reversed when the check
    // passed, which lets the next undo use it and its journal without a further untimed run.
    job.after = [=](std::size_t tool) {
        const bool mirrored = tool == 1;
        std::string wrong = check(mirrored);
        *reversed = mirrored && wrong.empty();
        if (!wrong.empty()) RebuildFlat(folder, n);
        return wrong;
    };
    driver.Run(job);
    RemoveTree(folder);
}

// ---- name list ----

std::string TreeRoot(const Setup& setup) { return setup.scratch + "/tree"; }

// The engine's list below its four header lines must be the limit's list byte for byte.
std::string CompareWithReference(const std::string& output, const std::string& reference) {
    const std::string engine = ReadFile(output);
    // Moves past one line break per turn, so after four turns it stands at the first byte of the
    // list. For "a\nb\nc\nd\nx" it goes 2, 4, 6, 8. Fewer than four line breaks means no header;
    // exactly four is an empty list, which matches an empty reference.
    std::size_t bodyStart = 0;
    for (int line = 0; line < 4 && bodyStart != std::string::npos; ++line) {
        bodyStart = engine.find('\n', bodyStart);
        if (bodyStart != std::string::npos) ++bodyStart;
    }
    if (bodyStart == std::string::npos) return "the list has no header";
    if (engine.compare(bodyStart, std::string::npos, ReadFile(reference)) != 0) {
        return "the lines differ from the limit's";
    }
    return "";
}

// A tree the name list jobs walk, and how.
struct ListedTree {
    std::string name;  // in the job's title
    std::string root;
    // A reference list is made only when its file is missing, so two trees with different contents
    // must not have the same tag. The warm and the cold job of one tree share it on purpose and so
    // use one list.
    std::string tag;          // names the reference lists
    std::int64_t walked = 0;  // entries under the root
    bool rivals = false;      // find and fdfind beside the limit
    bool cold = false;        // every run starts with the caches dropped
};

// Empties the page, inode and folder caches, so that the next run reads from the disk.
bool DropCaches() {
    // The kernel drops only clean pages, so changed ones are written to the disk first; otherwise
    // they would stay in memory and the next run would find them there.
    sync();
    // Opening this file for writing takes root's rights. Where it fails the result is false, which
    // RunNameListJobs uses to find out whether the cold jobs can be run at all.
    const int fd = open("/proc/sys/vm/drop_caches", O_WRONLY | O_CLOEXEC);
    if (fd < 0) return false;
    const bool done = write(fd, "3", 1) == 1;
    close(fd);
    return done;
}

void RunOneNameList(Driver& driver, const Setup& setup, const ListedTree& tree, bool folders) {
    const std::string& root = tree.root;
    const std::string output = setup.scratch + "/list.txt";
    const std::string reference =
        setup.scratch + "/reference-" + tree.tag + (folders ? "-folders.txt" : "-files.txt");
    // The child commands take "0" for folders and "1" for files. The direct call of
    // limit_list_tree below has it the other way round, 1 for folders, so the two values can't be
    // exchanged.
    const char* kind = folders ? "0" : "1";
    // The limit's list, made once untimed: every engine run must give its bytes.
    std::int64_t expected = 0;
    if (access(reference.c_str(), F_OK) != 0) {
        const int out = open(reference.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        long lines = 0;
        // Without a reference no run could be checked, so a failure here ends the whole benchmark.
        if (out < 0 ||
            limit_list_tree(root.c_str(), folders ? 1 : 0, out, &lines, ListNameOrder) != 0) {
            std::perror(reference.c_str());
            std::exit(2);
        }
        close(out);
    }
    expected = CountLines(reference);

    Job job;
    job.title = "name list of " + tree.name + ", " + (folders ? "folders" : "files") + " (" +
                Grouped(tree.walked) + " entries walked, " + Grouped(expected) + " lines" +
                (tree.cold ? ", caches dropped before each run)" : ")");
    job.entries = tree.walked;
    // The first three places are fixed: the after step takes 0 and 2 as the engine, and the goals
    // read 0, 1 and 2. Further tools may only be added behind them.
    job.tools = {
        {"engine WriteNameList",
         [=] {
             return Child(setup, {"engine-names", root, output, kind});
         },
         "", 0, false},
        {"limit getdents64 walk (C)",
         [=] {
             return Child(setup, {"limit-names", root, output, kind});
         },
         "", tree.cold ? 0.35 : 0.25, false},
        {"engine WriteNameList, 1 thread",
         [=] {
             return Child(setup, {"engine-names", root, output, kind, "1"});
         },
         "", 0, false},
    };
    if (tree.rivals) {
        std::vector<std::string> find = {"find", root};
        // find also reports the folder it starts from, which the reference leaves out. A list of
        // files needs no such option, as the root is not a file.
        if (folders) find.insert(find.end(), {"-mindepth", "1"});
        find.insert(find.end(), {"-type", folders ? "d" : "f"});
        job.tools.push_back({"find DIR > file",
                             [=] {
                                 return Command{find, "", output};
                             },
                             "find", 1.0, true});
        job.tools.push_back(
            {"fdfind -j1 > file",
             [=] {
                 // The -u keeps fdfind from leaving out hidden and ignored entries, which would
                 // make its list shorter than the reference. The "." is a pattern that matches any
                 // name.
                 return Command{
                     {"fdfind", "-j1", "-u", "-t", folders ? "d" : "f", ".", root}, "", output};
             },
             "fdfind", 0, false});
        job.tools.push_back(
            {"fdfind > file",
             [=] {
                 return Command{{"fdfind", "-u", "-t", folders ? "d" : "f", ".", root}, "", output};
             },
             "fdfind", 0, false});
    }
    // Written by the after step and read when the goals are worked out, so both functions must
    // share one value.
    auto engineListSize = std::make_shared<std::int64_t>(0);
    const bool cold = tree.cold;
    job.before = [=](std::size_t) {
        // Removes the last tool's list, so that a run that writes nothing can't pass with it.
        unlink(output.c_str());
        if (cold) DropCaches();
    };
    job.after = [=](std::size_t tool) -> std::string {
        const bool engine = tool == 0 || tool == 2;  // all threads, one thread
        // The engine's file has four header lines more: for 10,000 entries it must hold 10,004
        // lines. The other tools are held to the number of lines only, because find and fdfind
        // list in an order of their own; the engine must also match byte for byte.
        const std::int64_t lines = CountLines(output) - (engine ? 4 : 0);
        if (lines != expected) {
            return "the list has " + Grouped(lines) + " lines, not " + Grouped(expected);
        }
        if (!engine) return "";
        if (tool == 0) *engineListSize = FileSize(output);
        return CompareWithReference(output, reference);
    };
    job.moreGoals = [=](const JobResult& result) {
        std::vector<GoalLine> goals;
        // One thread against the limit, round by round.
        std::vector<double> ratios;
        // Compares the engine on one thread with the C walk, which shows the cost of the engine's
        // own work without the gain from more threads. A round lacking either sample is passed
        // over. On a cold tree no goal is set on it.
        for (std::size_t round = 0; round < result.tools[2].samples.size(); ++round) {
            const auto& one = result.tools[2].samples[round];
            const auto& limit = result.tools[1].samples[round];
            if (one && limit && limit->seconds > 0) ratios.push_back(one->seconds / limit->seconds);
        }
        if (!tree.cold) {
            const double ratio = ratios.empty() ? 0 : Median(ratios);
            char text[160];
            std::snprintf(text, sizeof text, "engine 1 thread/limit %.2f <= 1.20", ratio);
            goals.push_back({text, !ratios.empty() && ratio <= 1.20});
        }
        // A list of a few lines is far below the size of a process; the bound is for big
        // lists.
        if (!folders) {
            // The peak comes in units of 1,024 bytes and the list size in bytes, so the peak is
            // converted first. A list of 20 MB allows 60 MB; the text shows the 20. A size still
            // at 0 means no engine list was seen, and the goal is then missed.
            const double peak = static_cast<double>(result.tools[0].PeakKb()) * 1024;
            const double bound = 3.0 * static_cast<double>(*engineListSize);
            char text[160];
            std::snprintf(text, sizeof text, "engine peak memory %.1f MB <= 3 x list file %.1f MB",
                          peak / 1048576, static_cast<double>(*engineListSize) / 1048576);
            goals.push_back({text, *engineListSize > 0 && peak <= bound});
        }
        return goals;
    };
    driver.Run(job);
}

// ---- timestamps ----

struct PickedTime {
    platform::LocalDateTime local;
    std::int64_t seconds;  // since the epoch, by the same rules as the engine's
};

// The engine's child is given the calendar fields, while the C walk, touch and the check take
// seconds. Converting with the engine's own function makes both name the same moment in any time
// zone. A local time that can't be converted gives 0.
PickedTime Picked(const platform::LocalDateTime& local) {
    const std::optional<platform::FileTime> time = platform::LocalToFileTime(local);
    return {local,
            time ? (time->ticks - platform::kUnixEpochTicks) / platform::kTicksPerSecond : 0};
}

// Every folder of the tree and the first and last file of each must carry the time.
std::string CheckTimes(const Setup& setup, std::int64_t seconds) {
    const std::string root = TreeRoot(setup);
    for (const std::string& folder : SortedNames(root)) {
        const std::string path = root + "/" + folder;
        // Of a folder only the last-write time is compared, since listing a folder, as this check
        // does, may move its last-access time. Files must carry both.
        if (TimesOf(path).lastWrite != seconds) return path + " kept its last-write time";
        const std::vector<std::string> files = SortedNames(path);
        // Two files of each folder stand for the rest, which keeps the check short on a big tree.
        // Each folder must hold at least one file, as front and back need an entry.
        for (const std::string* file : {&files.front(), &files.back()}) {
            const SecondsPair times = TimesOf(path + "/" + *file);
            if (times.lastWrite != seconds || times.lastAccess != seconds) {
                return path + "/" + *file + " kept its times";
            }
        }
    }
    return "";
}

}  // namespace

// Rule 2 in natural order against the same job in name order (the flat folder's numbers
// are zero-padded, so both give the same names), and a renumbering shifted by one with
// names freed first against the plain job into free names.
void RunNumberingJobs(Driver& driver, const Setup& setup, const std::string& folder,
                      const std::vector<std::string>& names) {
    // Both jobs start from the flat folder's names and give them back, so they can stand between
    // other jobs on the same folder.
    const int digits = Digits(names.size());
    // Builds a rule 2 command from the prefix, the first number, the order (1 for natural) and
    // whether names are freed first. The inner function copies these values, because it is called
    // after this one has returned.
    const auto engine = [&](std::string prefix, int start, int order, int free) {
        return [=] {
            return Child(setup,
                         {"engine-rename", folder, "2", std::to_string(digits), prefix,
                          std::to_string(start), std::to_string(order), std::to_string(free)});
        };
    };
    std::vector<NamePair> renumbered;
    for (std::size_t i = 0; i < names.size(); ++i)
        renumbered.push_back({names[i], "img" + Padded(i + 1, digits) + ".txt"});
    const auto rebuild = [=] { RebuildFlat(folder, names.size()); };
    const std::string files = Grouped(static_cast<std::int64_t>(names.size())) + " empty files";

    Job natural;
    natural.title = "rename, rule 2 in natural order (" + files + ")";
    natural.entries = static_cast<std::int64_t>(names.size());
    natural.tools = {{"engine RunRename, natural order", engine("img", 1, 1, 0), "", 0, false},
                     {"engine RunRename, name order", engine("img", 1, 0, 0), "", 1.05, false}};
    natural.before = [=](std::size_t) { ForgetEarlierRuns(setup); };
    natural.after = RenamedThenBack(folder, renumbered, rebuild);
    driver.Run(natural);

    // file1 -> file2, file2 -> file3 ...: each name is held by the target before it.
    std::vector<NamePair> shifted;
    // With 300 files, file001 goes to file002 and so on up to file300, which goes to file301. Only
    // that last name is free at the start, so a plain pass from the first file on would find each
    // target taken.
    for (std::size_t i = 0; i < names.size(); ++i)
        shifted.push_back({names[i], "file" + Padded(i + 2, digits) + ".txt"});
    Job freed;
    freed.title = "rename, rule 2 shifted by one, names freed first (" + files + ")";
    freed.entries = static_cast<std::int64_t>(names.size());
    freed.tools = {{"engine RunRename, freed first", engine("file", 2, 0, 1), "", 0, false},
                   {"engine RunRename, into free names", engine("img", 1, 0, 0), "", 1.2, false}};
    freed.before = [=](std::size_t) { ForgetEarlierRuns(setup); };
    freed.after = [=](std::size_t tool) {
        // The two tools leave different names, so the pairs are chosen by the tool that ran. Going
        // back in list order works for the shifted names too: file002 returns to file001, which is
        // free, and that frees file002 for file003.
        return RenamedThenBack(folder, tool == 0 ? shifted : renumbered, rebuild)(tool);
    };
    driver.Run(freed);
}

// Every job here hands the folder on with its original names, so one folder serves them all. The
// reverse job may leave the names on other files, which doesn't matter to the jobs after it, as
// the files are empty and only names are compared. The last job makes a folder of its own, after
// this one is gone.
void RunRenameJobs(Driver& driver, const Setup& setup) {
    const std::string folder = setup.scratch + "/flat";
    const std::vector<std::string> names = MakeFlatFolder(folder, setup.sizes.flatFiles);
    RunOneRenameRule(driver, setup, folder, names, 2);
    RunNumberingJobs(driver, setup, folder, names);
    RunOneRenameRule(driver, setup, folder, names, 0);
    RunReverseRule(driver, setup, folder, names);
    RunReservingRename(driver, setup, folder, names);
    RemoveTree(folder);
    RunNormalizeNames(driver, setup, names.size());
}

void RunConversionJobs(Driver& driver, const Setup& setup) {
    RunCharFormConversions(driver, setup, static_cast<std::size_t>(setup.sizes.flatFiles));
}

void RunUndoJobs(Driver& driver, const Setup& setup) {
    RunUndoJob(driver, setup);
    RunUndoOfferedJob(driver, setup);
}

// Call this before RunNameListJobs and RunTimestampJobs, which expect the tree to be there and
// don't make it.
void MakeSharedTree(const Setup& setup) {
    MakeTree(TreeRoot(setup), setup.sizes.treeFolders, setup.sizes.filesPerFolder);
}

void RunNameListJobs(Driver& driver, const Setup& setup) {
    // The one added to the files counts the folder itself: 100 folders of 10 files make 1,100
    // entries. The root is not counted.
    const std::int64_t walked =
        static_cast<std::int64_t>(setup.sizes.treeFolders) * (setup.sizes.filesPerFolder + 1);
    ListedTree made{"a tree of " + Grouped(setup.sizes.treeFolders) + " folders",
                    TreeRoot(setup),
                    "tree",
                    walked,
                    true,
                    false};
    RunOneNameList(driver, setup, made, false);
    RunOneNameList(driver, setup, made, true);

    // A tree as a system has it: the shape of /usr/share and /usr/include, copied.
    const std::string usr = setup.scratch + "/usr-copy";
    const int copies = setup.sizes.usrCopies;
    // The small setup copies the shape of a single folder, which keeps it quick; the full one
    // takes two large trees.
    const std::vector<std::string> sources =
        setup.sizes.usrWhole ? std::vector<std::string>{"/usr/share", "/usr/include"}
                             : std::vector<std::string>{"/usr/include/linux"};
    std::string sourceNames;
    for (const std::string& source : sources) {
        sourceNames += (sourceNames.empty() ? "" : " and ") + source;
    }
    // The copy is made while this value is being built, as the entry count is what CopyTreeShape
    // returns, so the tree is there before the first job on it.
    ListedTree real{
        std::to_string(copies) + (copies == 1 ? " copy of " : " copies of ") + sourceNames,
        usr,
        "usr",
        CopyTreeShape(sources, usr, copies),
        false,
        false};
    RunOneNameList(driver, setup, real, false);

    // This first call is a test of whether dropping works. Each cold run drops the caches again in
    // its before step.
    if (!DropCaches()) {
        std::printf(
            "name list with caches dropped: skipped, /proc/sys/vm/drop_caches is not "
            "writable here\n\n");
    } else {
        // The rivals' cold figures tell nothing new; the engine against the limit does.
        made.cold = true;
        made.rivals = false;
        real.cold = true;
        RunOneNameList(driver, setup, made, false);
        RunOneNameList(driver, setup, real, false);
    }
    RemoveTree(usr);
}

// The bytes of the full paths of every entry under `root` (each with its terminator), as
// a batch over it would hold them.
static std::int64_t PathBytes(const std::string& root) {
    // An entry /tmp/a/b counts as 9 bytes, 8 for the path and 1 for its terminator. An error ends
    // the walk without an exception and the sum so far is returned, 0 if the root could not be
    // opened.
    std::int64_t bytes = 0;
    std::error_code error;
    for (auto it = std::filesystem::recursive_directory_iterator(root, error);
         !error && it != std::filesystem::recursive_directory_iterator(); it.increment(error)) {
        bytes += static_cast<std::int64_t>(it->path().native().size()) + 1;
    }
    return bytes;
}

void RunTimestampJobs(Driver& driver, const Setup& setup) {
    const std::string root = TreeRoot(setup);
    // Two times taken in turn, so that every run really changes every object.
    const PickedTime times[2] = {Picked({2021, 3, 4, 5, 6, 7}), Picked({2022, 8, 9, 10, 11, 12})};
    // Counts the runs made. It is shared because the command functions and the after step each
    // hold their own copy of the captures, yet must agree on which of the two times is in use.
    auto turn = std::make_shared<int>(0);
    // Looks the time up when it is called, so each command must be built anew for its run. The
    // first run sets the 2021 time, the second the 2022 one, the third the 2021 one again.
    auto current = [=] { return times[*turn % 2]; };

    Job job;
    const std::int64_t objects =
        static_cast<std::int64_t>(setup.sizes.treeFolders) * (setup.sizes.filesPerFolder + 1);
    job.title = "timestamps, batch with subfolders and folders (" + Grouped(objects) + " objects)";
    job.entries = objects;
    job.tools = {
        {"engine ApplyTimestamps",
         [=] {
             const platform::LocalDateTime& t = current().local;
             return Child(setup,
                          {"engine-times", root, std::to_string(t.year), std::to_string(t.month),
                           std::to_string(t.day), std::to_string(t.hour), std::to_string(t.minute),
                           std::to_string(t.second)});
         },
         "", 0, false},
        {"limit utimensat walk (C)",
         [=] {
             return Child(setup, {"limit-times", root, std::to_string(current().seconds)});
         },
         "", 0.45, false},
        {"engine ApplyTimestamps, 1 thread",
         [=] {
             const platform::LocalDateTime& t = current().local;
             return Child(setup,
                          {"engine-times", root, std::to_string(t.year), std::to_string(t.month),
                           std::to_string(t.day), std::to_string(t.hour), std::to_string(t.minute),
                           std::to_string(t.second), "1"});
         },
         "", 0, false},
        {"engine ApplyTimestamps, all threads",
         [=] {
             const platform::LocalDateTime& t = current().local;
             return Child(
                 setup,
                 {"engine-times", root, std::to_string(t.year), std::to_string(t.month),
                  std::to_string(t.day), std::to_string(t.hour), std::to_string(t.minute),
                  std::to_string(t.second), std::to_string(std::thread::hardware_concurrency())});
         },
         "", 0, false},
        {"engine ApplyTimestamps without its journal",
         [=] {
             const platform::LocalDateTime& t = current().local;
             // The journal switch comes after the thread count, so that place has to be filled
             // here, though the first tool leaves it out.
             return Child(setup,
                          {"engine-times", root, std::to_string(t.year), std::to_string(t.month),
                           std::to_string(t.day), std::to_string(t.hour), std::to_string(t.minute),
                           std::to_string(t.second), "0", "nojournal"});
         },
         "", 1.10, false},
        {"find -exec touch -d {} +",
         [=] {
             // With "@" touch reads the value as seconds since the epoch, so no time zone comes
             // into it, and it sets both times of each entry. The root itself is left out, and "+"
             // passes many paths to one touch.
             return Command{{"find", root, "-mindepth", "1", "-exec", "touch", "-d",
                             "@" + std::to_string(current().seconds), "{}", "+"},
                            "",
                            ""};
         },
         "touch", 0, false},
    };
    job.after = [=](std::size_t) {
        const std::string wrong = CheckTimes(setup, current().seconds);
        // Moves on only after the check, which needs the time the run has just set. It does so
        // after a wrong run too, so the next run again sets a time other than the one before.
        ++*turn;
        return wrong;
    };
    // The batch keeps its targets' paths, never a table of every entry in UTF-16.
    const double pathBytes = static_cast<double>(PathBytes(root));
    job.moreGoals = [=](const JobResult& result) {
        // With 5 MB of paths the engine may use up to 15 MB. The path sum was taken once before
        // the runs, which change times but no names. If nothing could be counted, the goal is
        // missed.
        const double peak = static_cast<double>(result.tools[0].PeakKb()) * 1024;
        char text[160];
        std::snprintf(text, sizeof text, "engine peak memory %.1f MB <= 3 x path bytes %.1f MB",
                      peak / 1048576, pathBytes / 1048576);
        return std::vector<GoalLine>{{text, pathBytes > 0 && peak <= 3 * pathBytes}};
    };
    driver.Run(job);
}

}  // namespace rivenor::bench
