#pragma once
// Drive1: the volumes of the machine, the root first. On POSIX a volume is a mount
// point; the volume of a path is the mount point that holds it (the longest one that
// the path lies inside).

#include <QComboBox>
#include <string>
#include <vector>

namespace rivenor {

struct Volume {
    std::u16string mountPoint;
    QString label;  // shown after the mount point when there is one
};

// The mounted volumes, root first, then by path.
std::vector<Volume> MountedVolumes();

class DriveList : public QComboBox {
    Q_OBJECT
public:
    explicit DriveList(QWidget* parent = nullptr);

    void SetVolumes(std::vector<Volume> volumes);
    // The mount point of the current volume; empty when none is chosen.
    std::u16string Drive() const;
    // The mount point of the volume holding `path`; empty when no volume does.
    std::u16string DriveOf(std::u16string_view path) const;
    // Makes the volume holding `path` current, adding the root of `path` when no volume
    // holds it; the change event follows when it changed.
    void SetDrive(std::u16string_view path);

private:
    int IndexOf(std::u16string_view path) const;
    int AddRootOf(std::u16string_view path);

    std::vector<Volume> volumes_;
};

}  // namespace rivenor
