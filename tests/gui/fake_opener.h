#pragma once
// A stand-in for the desktop's opener, first on the PATH while it exists: a script that
// keeps the argument it was given and exits with the code it was made with. One made to
// wait runs on until Go().

#include <QByteArray>
#include <QFile>
#include <QString>
#include <filesystem>
#include <string>

#include "support/temp_folder.h"

namespace rivenor::testing {

class FakeOpener {
public:
    explicit FakeOpener(int exitCode, bool wait = false) : path_(qgetenv("PATH")) {
        folder_.Create({"bin/"});
        if (wait) folder_.WriteFile("bin/wait", "");
        folder_.WriteFile(
            "bin/xdg-open",
            "#!/bin/sh\n"
            "here=$(dirname \"$0\")\n"
            "if [ -e \"$here/wait\" ]; then\n"
            "  while [ ! -e \"$here/go\" ]; do sleep 0.01; done\n"
            "fi\n"
            "printf '%s' \"$1\" > \"$here/given\" && mv \"$here/given\" \"$here/opened\"\n"
            "exit " +
                std::to_string(exitCode) + "\n");
        std::filesystem::permissions(folder_.path() / "bin/xdg-open",
                                     std::filesystem::perms::owner_all);
        qputenv("PATH",
                QFile::encodeName(QString::fromStdU16String(folder_.Path("bin"))) + ':' + path_);
    }
    ~FakeOpener() { qputenv("PATH", path_); }
    FakeOpener(const FakeOpener&) = delete;
    FakeOpener& operator=(const FakeOpener&) = delete;

    void Go() const { folder_.WriteFile("bin/go", ""); }
    bool Ran() const { return folder_.Exists("bin/opened"); }
    // What it was given to open; empty until it ran.
    std::string Opened() const { return Ran() ? folder_.ReadFile("bin/opened") : std::string(); }

private:
    TempFolder folder_;
    QByteArray path_;
};

}  // namespace rivenor::testing
